# 決算 → "家事按分の振替..." from the keyboard: 地代家賃 gets 30 % (named), 通信費 70 % (by its
# code 406); the transfer stores one slip per subject, a second run changes nothing, and after
# 保存して終了 the balances show the business parts and 事業主貸 the private ones.
e2e_book --year 2026 地代家賃 普通預金 960000 12/25 家賃 通信費 普通預金 118440 12/10 電話
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_click "$s" 152 9 # the menu bar's 決算
e2e_until "the 決算 menu shows" _e2e_popup_shown
xdotool key --delay 60 h # 家事按分の振替(&H)...
d=$(e2e_wait_dialog '^家事按分の振替$')
e2e_type "$d" "地代家賃"
e2e_keys "$d" alt+p
e2e_type "$d" "30"
e2e_keys "$d" Return # sets it; the caret goes back to 科目
e2e_type "$d" "406"
e2e_keys "$d" alt+p
e2e_type "$d" "70"
e2e_keys "$d" Return
e2e_shot shares
e2e_keys "$d" alt+o # 振替伝票を作成
e2e_dialog Return
e2e_said "振替伝票：作成 2 件、更新 0 件、削除 0 件"
e2e_keys "$d" alt+o # again: nothing to do
e2e_dialog Return
e2e_said "振替伝票は最新です"
e2e_keys "$d" Escape
e2e_wait_gone "$d"
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
e2e_expect "地代家賃 keeps its business 30 %" grep -qP '^\d+\t地代家賃\t417\t.*\t288,000$' \
    "$E2E_WORK/balance.tsv"
e2e_expect "通信費 keeps its business 70 %" grep -qP '^\d+\t通信費\t406\t.*\t82,908$' \
    "$E2E_WORK/balance.tsv"
e2e_expect "事業主貸 takes both private parts" grep -qP '^\d+\t事業主貸\t150\t.*\t707,532$' \
    "$E2E_WORK/balance.tsv"
e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
e2e_expect "two transfer slips of their own kind" \
    test "$(grep -c 'object .*THouseholdSlip' "$E2E_WORK/book.txt")" -eq 2
e2e_expect "the shares are in the book" grep -q 'BusinessShare = 30' "$E2E_WORK/book.txt"
