# "PDFに保存..." of a book with more assets than the schedule's twelve rows: every asset printed on
# continuation pages with the running total, and every word of the PDF inside the box the painter
# drew it in (pdftotext's word boxes against the painter's own layout).
e2e_book --assets 15 現金 商品の売上 123456789 03/05 売上A 旅費交通費 現金 7890 04/01 出張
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
pdf="$E2E_DIR/決算書.pdf"
deadline=$(($(date +%s) + E2E_TIMEOUT))
until tail -c 8 "$pdf" 2>/dev/null | grep -q '%%EOF'; do
    [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no PDF was written"
    sleep 0.1
done
e2e_menu "$w" f x # 終了
e2e_exit

"${ZANFLOR_BOXES:?}" "$E2E_DIR/Data1.dfm" >"$E2E_WORK/boxes.txt" 2>>"$E2E_WORK/zanflor.log" ||
    e2e_fail "cannot lay out the book's pages"
pdftotext -bbox "$pdf" "$E2E_WORK/words.html"
e2e_expect "every word lies inside its box" \
    awk -f "$(dirname "${BASH_SOURCE[0]}")/../pdf_boxes.awk" "$E2E_WORK/boxes.txt" "$E2E_WORK/words.html"
pdftotext -raw -enc UTF-8 "$pdf" - >"$E2E_WORK/pdf.txt"
e2e_expect "the PDF has 5 pages" test "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')" = 5
for n in $(seq 1 15); do
    e2e_expect "the PDF shows 資産$n" grep -qE "資産$n( |$)" "$E2E_WORK/pdf.txt"
done
for text in "減価償却費の計算（続き） 2/2" "累計" "123,456,789"; do
    e2e_expect "the PDF shows [$text]" grep -qF "$text" "$E2E_WORK/pdf.txt"
done
