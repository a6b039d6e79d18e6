# ファイル → "電子申告用データの作成(e-Tax)..." of a 2026 book: refused at first, with the
# filer's data it lacks said; 入力 → "申告者の情報(e-Tax)..." then takes the 利用者識別番号 and the
# 税務署, and the file is written where the file dialog offers it (<book stem>-kessan.xtx beside
# the book), followed by the summary. xmllint validates it against the official schemas where
# they are at hand; the saved book holds the data, so the command line writes the file too.
e2e_book --year 2026 --filer 現金 商品の売上 1000000 03/05 売上
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '^ 令和 8.2026.年分所得税青色申告決算書')
etax_menu() {
    e2e_click "$s" 30 10 # ファイル (no access key)
    local deadline=$(($(date +%s) + E2E_TIMEOUT))
    until _e2e_popup_shown; do
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "the ファイル menu did not open"
        sleep 0.05
    done
    # 印刷, 印刷プレビュー, PDFに保存..., 電子申告用データの作成(e-Tax)...
    xdotool key --clearmodifiers --delay 60 Down Down Down Down Return
}
etax_menu
e2e_shot refused
e2e_dialog Return # the reasons: no 利用者識別番号, no 税務署
e2e_expect "nothing written while refused" test ! -e "$E2E_DIR/Data1-kessan.xtx"

e2e_menu "$s" i e # 入力(&I) → 申告者の情報(e-Tax)(&E)...
d=$(e2e_wait_dialog '^申告者の情報')
e2e_type "$d" 1234567890123456
e2e_keys "$d" Tab
e2e_type "$d" 01101
e2e_keys "$d" Tab
e2e_shot filer
e2e_keys "$d" Return
e2e_wait_gone "$d"

etax_menu
f=$(e2e_file_dialog)
e2e_shot file-dialog
e2e_keys "$f" Return # the name offered
e2e_wait_gone "$f"
e2e_dialog Return # the summary and the next steps
xtx="$E2E_DIR/Data1-kessan.xtx"
e2e_expect "the file is beside the book" test -s "$xtx"
e2e_expect "line 1 is in it" grep -q '<AMF00100>1000000</AMF00100>' "$xtx"
e2e_expect "the reading made full-width" grep -q 'ミホン　タロウ' "$xtx"
if [ -f "${E2E_ETAX:-}/wrap/KOA210-12-wrap.xsd" ]; then
    e2e_expect "the file validates against the official schemas" \
        xmllint --noout --schema "$E2E_ETAX/wrap/KOA210-12-wrap.xsd" "$xtx"
else
    e2e_log "no e-Tax schemas at '${E2E_ETAX:-}': the file is not validated"
fi
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_expect "the saved book holds the filer's data" \
    e2e_cli etax Data1.dfm "$E2E_WORK/again.xtx"
e2e_expect "the same figures from the command line" \
    grep -q '<NOZEISHA_ID ID="NOZEISHA_ID">1234567890123456</NOZEISHA_ID>' "$E2E_WORK/again.xtx"
