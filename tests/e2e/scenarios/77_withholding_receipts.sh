# 源泉徴収ありの入金 from the slip editor's 源泉・定型 (Alt+W): a fee of 100,000 from A出版 and, worked
# back from the 1,295,800 received, a fee above 1,000,000 from B商事; each slip stored with End.
# 決算 → 支払者ごとの源泉徴収税額 takes A出版's 支払調書; the command line's list shows both payers,
# the total and the agreement.
e2e_book --year 2026
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v d # 伝票画面を表示
s=$(e2e_window '^振替伝票の新規入力$')
aid() { # 源泉・定型 → 源泉徴収ありの入金
    e2e_keys "$s" alt+w
    e2e_until "the 源泉・定型 menu shows" _e2e_popup_shown
    xdotool key --delay 60 g
    d=$(e2e_wait_dialog '^源泉徴収ありの入金$')
}
e2e_type "$s" "1/31"
aid
e2e_type "$d" "100000"
e2e_shot fee
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_type "$s" "A出版" # the caret is in the empty 取引先
e2e_keys "$s" Return End

e2e_keys "$s" alt+t ctrl+a
e2e_type "$s" "B商事"
aid
e2e_keys "$d" alt+m Down alt+a # 入金額から
e2e_type "$d" "1295800"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_keys "$s" shift+Tab shift+Tab ctrl+a # from line 1 back to the date
e2e_type "$s" "6/30"
e2e_keys "$s" End

e2e_menu "$w" v k # 決算書画面を表示(&K)
k=$(e2e_window '年分所得税青色申告決算書')
e2e_click "$k" 152 9 # the menu bar's 決算
e2e_until "the 決算 menu shows" _e2e_popup_shown
xdotool key --delay 60 w # 支払者ごとの源泉徴収税額(&W)...
d=$(e2e_wait_dialog '^支払者ごとの収入金額と源泉徴収税額$')
e2e_type "$d" "A出版"
e2e_keys "$d" alt+f
e2e_type "$d" "100,000"
e2e_keys "$d" alt+x
e2e_type "$d" "10,210"
e2e_keys "$d" Return
e2e_shot list
e2e_keys "$d" Escape
e2e_wait_gone "$d"
e2e_menu "$w" f e # 保存して終了
e2e_exit

e2e_cli withholding Data1.dfm --tsv >"$E2E_WORK/list.tsv"
e2e_expect "A出版: 100,000 and 10,210, agreeing with its 支払調書" \
    grep -qxP 'A出版\t\t100,000\t10,210\t100,000\t10,210\t一致' "$E2E_WORK/list.tsv"
e2e_expect "B商事: the larger fee 1,500,000 and 204,200" \
    grep -qxP 'B商事\t\t1,500,000\t204,200\t\t\t' "$E2E_WORK/list.tsv"
e2e_expect "the total" grep -qxP '合計\t\t1,600,000\t214,410\t\t\t' "$E2E_WORK/list.tsv"
e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
e2e_expect "源泉所得税 below 事業主貸 totals the tax" \
    grep -qP '^2\t源泉所得税\t\t0\t214,410\t0\t214,410$' "$E2E_WORK/balance.tsv"
e2e_expect "普通預金 took what was received" \
    grep -qP '\t普通預金\t104\t0\t1,385,590\t0\t1,385,590$' "$E2E_WORK/balance.tsv"
