# 決算 → "青色申告特別控除..." in the settlement window of a 2026 book: the status line says the
# choice is not made, the dialog offers the year's amounts, the first is chosen with the keyboard
# and 保存して終了 writes it into the book, where the command line's statements find it.
e2e_book --year 2026 現金 商品の売上 1000000 03/05 売上
e2e_cli statements Data1.dfm --tsv >"$E2E_WORK/before.tsv"
e2e_expect "nothing chosen in the new book" \
    grep -q '^pl-deduction	not-chosen	550,000	' "$E2E_WORK/before.tsv"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '^ 令和 8.2026.年分所得税青色申告決算書')
e2e_click "$s" 30 10 # ファイル (no access key); then to 決算, the third menu
deadline=$(($(date +%s) + E2E_TIMEOUT))
until _e2e_popup_shown; do
    [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "the ファイル menu did not open"
    sleep 0.05
done
xdotool key --clearmodifiers --delay 80 Right Right Return # 表示, 決算: 青色申告特別控除...
d=$(e2e_wait_dialog '^青色申告特別控除$')
e2e_shot dialog
e2e_keys "$d" space Return # the first amount, 650,000, then OK
e2e_wait_gone "$d"
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli statements Data1.dfm --tsv >"$E2E_WORK/statements.tsv"
e2e_expect "the choice is in the saved book" \
    grep -qx 'pl-deduction	chosen	650,000	e-Taxによる申告または優良な電子帳簿	650,000	650,000' \
    "$E2E_WORK/statements.tsv"
e2e_expect "line 44 takes it" grep -qx 'pl	44	青色申告特別控除額	650,000' "$E2E_WORK/statements.tsv"
# Carried into 2027, whose law tells e-Tax (650,000) from e-Tax with qualified electronic books
# (750,000): the choice of 2026 is carried as not made, so 2027 takes the paper amount until the
# filer chooses, and the note names both.
e2e_cli carry Data1.dfm Data1-2027.dfm >/dev/null
e2e_cli statements Data1-2027.dfm --tsv >"$E2E_WORK/next.tsv"
e2e_expect "the 2027 book has no choice" \
    grep -qx 'pl-deduction	not-chosen	100,000	紙の決算書，期限後の申告または簡易な記帳	650,000	750,000' \
    "$E2E_WORK/next.tsv"
