# 印刷プレビュー and 印刷 of the settlement window on a machine without a printer: the preview opens
# Qt's print preview of the four pages, and 印刷 says there is no printer and offers the PDF.
e2e_book 現金 商品の売上 5000 03/05 売上A
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
file_menu() {
    e2e_click "$s" 30 10 # ファイル (no access key)
    local deadline=$(($(date +%s) + E2E_TIMEOUT))
    until _e2e_popup_shown; do
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "the ファイル menu did not open"
        sleep 0.05
    done
    xdotool key --clearmodifiers --delay 60 "$@"
}
file_menu Down Down Return # 印刷プレビュー
p=$(e2e_wait_dialog '^印刷プレビュー$')
e2e_keys "$p" Escape
e2e_wait_gone "$p"
file_menu Down Return # 印刷
d=$(e2e_wait_dialog '^Zanflor$')
e2e_keys "$d" Return # はい: PDFに保存...
f=$(e2e_file_dialog)
e2e_keys "$f" ctrl+a
e2e_type "$f" "$E2E_DIR/決算書.pdf"
e2e_keys "$f" Return
e2e_wait_gone "$f"
e2e_until "the PDF is written" bash -c "tail -c 8 '$E2E_DIR/決算書.pdf' 2>/dev/null | grep -q '%%EOF'"
e2e_menu "$w" f x # 終了
e2e_exit
e2e_expect "the PDF holds the four pages" \
    test "$(pdfinfo "$E2E_DIR/決算書.pdf" | awk '/^Pages:/ {print $2}')" = 4
