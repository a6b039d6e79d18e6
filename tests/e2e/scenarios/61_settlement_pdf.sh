# "PDFに保存..." of the settlement window's "ファイル" menu: the four pages of the form, with the
# figures of the book, as text that pdftotext finds.
e2e_book 現金 商品の売上 123456 03/05 売上A 旅費交通費 現金 7890 04/01 出張
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_click "$s" 30 10 # ファイル (no access key)
deadline=$(($(date +%s) + E2E_TIMEOUT))
until _e2e_popup_shown; do
    [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "the ファイル menu did not open"
    sleep 0.05
done
xdotool key --clearmodifiers --delay 60 Down Down Down Return # 印刷, 印刷プレビュー, PDFに保存...
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/決算書.pdf"
e2e_keys "$d" Return
e2e_wait_gone "$d"
deadline=$(($(date +%s) + E2E_TIMEOUT))
until tail -c 8 "$E2E_DIR/決算書.pdf" 2>/dev/null | grep -q '%%EOF'; do
    [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no PDF was written"
    sleep 0.1
done
pdftotext -raw -enc UTF-8 "$E2E_DIR/決算書.pdf" - | tr -d ' \n' | sed 's/　//g' >"$E2E_WORK/pdf.txt"
for text in "平成10(1998)年分所得税青色申告決算書(一般用)" "損益計算書等-1-" "貸借対照表，製造原価-4-" \
    "売上(収入)金額" "123,456" "旅費交通費7,890" "115,566" "減価償却費の計算" "事業主貸"; do
    e2e_expect "the PDF shows [$text]" grep -qF "$text" "$E2E_WORK/pdf.txt"
done
e2e_menu "$w" f x # 終了
e2e_exit
