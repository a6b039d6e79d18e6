# 決算 → 消費税の設定 and 消費税の計算 in the settlement window of a 2026 book: a 課税事業者 of
# 本則課税 set with the keyboard, the figures' window, the lines of 第一表 ② by Enter, its PDF;
# 保存して終了 keeps the settings, which zanflor-cli vat computes by.
e2e_book --year 2026 売掛金 売上 5500000 06/30 売上 消耗品費 現金 1507000 07/01 仕入
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '^ 令和 8.2026.年分所得税青色申告決算書')
open_settle_menu() {
    e2e_click "$s" 30 10 # ファイル (no access key); then to 決算, the third menu
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    until _e2e_popup_shown; do
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "the ファイル menu did not open"
        sleep 0.05
    done
}
open_settle_menu
xdotool key --clearmodifiers --delay 80 Right Right Down Return # 決算: 消費税の設定...
d=$(e2e_wait_dialog '^消費税の設定$')
e2e_keys "$d" Down Down Tab Down Down Down Down # 課税事業者, then 本則課税
e2e_keys "$d" Return
e2e_wait_gone "$d"

open_settle_menu
xdotool key --clearmodifiers --delay 80 Right Right Down Down Return # 決算: 消費税の計算...
v=$(e2e_wait_dialog '^消費税の計算$')
e2e_shot vat
e2e_keys "$v" Down Return # 第一表 ②: the lines it sums
l=$(e2e_wait_dialog '^第一表 ② 消費税額$')
e2e_keys "$l" Escape
e2e_wait_gone "$l"
e2e_keys "$v" alt+p # PDFに保存
f=$(e2e_file_dialog)
e2e_keys "$f" ctrl+a
e2e_type "$f" "$E2E_DIR/vat.pdf"
e2e_keys "$f" Return
e2e_wait_gone "$f"
deadline=$(($(date +%s) + E2E_TIMEOUT))
until tail -c 8 "$E2E_DIR/vat.pdf" 2>/dev/null | grep -q '%%EOF'; do
    [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no PDF was written"
    sleep 0.1
done
e2e_keys "$v" Escape
e2e_wait_gone "$v"
e2e_menu "$w" f e # 保存して終了
e2e_exit

pdftotext -raw -enc UTF-8 "$E2E_DIR/vat.pdf" - | tr -d ' \n' >"$E2E_WORK/pdf.txt"
for text in "消費税及び地方消費税の計算2026年分本則課税" "付表2-3" "106,860" "362,900"; do
    e2e_expect "the PDF shows [$text]" grep -qF "$text" "$E2E_WORK/pdf.txt"
done
e2e_cli vat Data1.dfm >"$E2E_WORK/vat.txt"
e2e_expect "the settings are in the book" grep -q '^消費税 2026年分 本則課税' "$E2E_WORK/vat.txt"
e2e_expect "the year's total [$(grep '(26)' "$E2E_WORK/vat.txt")]" \
    grep -qE '^  \(26\) 消費税及び地方消費税の合計.* 362,900$' "$E2E_WORK/vat.txt"
