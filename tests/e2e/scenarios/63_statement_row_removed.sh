# A subject taken off the balance sheet through the grid's popup: 当座預金's row (page 4)
# selected with a click, "削除" from the popup opened with the menu key, then 保存して終了 from the
# explorer. The saved book's balance sheet no longer lists it; its neighbours stay in their rows.
e2e_book 現金 商品の売上 5000 03/05 売上A
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_keys "$s" ctrl+Tab ctrl+Tab ctrl+Tab # 貸借対照表, 製造原価 -4-
row2_text() { # how many pixels of the name cell of the assets' second row are text
    e2e_dark_pixels 20 150 160 16
}
e2e_until "当座預金 shows in the second row" [ "$(row2_text)" -gt 20 ]
e2e_click "$s" 100 159
e2e_popup "$s" Menu Down Return # 削除, the popup's only item
e2e_click "$s" 100 138 # 現金's row: the second one shows unselected
e2e_until "the second row is empty" [ "$(row2_text)" -eq 0 ]
e2e_shot removed
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli statements Data1.dfm --tsv >"$E2E_WORK/statements.tsv"
e2e_expect "the balance sheet lists 当座預金 no more" \
    bash -c "! grep -q '^bs-assets.*当座預金' '$E2E_WORK/statements.tsv'"
e2e_expect "現金 keeps the first row" grep -qP '^bs-assets\t1\t現金\t0\t5,000$' "$E2E_WORK/statements.tsv"
e2e_expect "定期預金 keeps the third row" grep -qP '^bs-assets\t3\t定期預金\t' "$E2E_WORK/statements.tsv"
