# The schedule's second page on screen: ▶ in its title bar turns to the assets of rows 12 to 23,
# and 削除 from the grid's popup there takes off the asset of that page's first row (資産13), not
# the first page's. The saved book's schedule keeps every other asset in its row.
e2e_book --assets 15 現金 商品の売上 5000 03/05 売上A
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_keys "$s" ctrl+Tab ctrl+Tab # 減価償却費等 -3-
sleep 0.5
e2e_click "$s" 111 70 # ▶
sleep 0.5
e2e_click "$s" 80 132 # the first row of the page
e2e_popup "$s" Menu Down Down Return # 削除, after 編集
sleep 0.3
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli statements Data1.dfm --tsv >"$E2E_WORK/statements.tsv"
e2e_expect "資産13 has left the schedule" \
    bash -c "! grep -qP '^dp\t12\t' '$E2E_WORK/statements.tsv'"
for row in 0 11 13 14; do
    e2e_expect "資産$((row + 1)) keeps row $row" \
        grep -qP "^dp\t$row\t資産$((row + 1))\t" "$E2E_WORK/statements.tsv"
done
