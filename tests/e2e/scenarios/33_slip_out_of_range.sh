# A slip that would take 現金's debit total past the largest amount is refused with a message
# naming 現金, and nothing of it is stored: the book saved afterwards reads back and its balance
# is as before.
e2e_book 現金 借入金 922337203685000 01/05 借入
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v d # 伝票画面を表示
s=$(e2e_window '^振替伝票の新規入力$')
e2e_type "$s" "4/1"
e2e_keys "$s" Return
e2e_type "$s" "売上"
e2e_keys "$s" Return
e2e_type "$s" "現金"
e2e_keys "$s" Return
e2e_type "$s" "1,000"
e2e_keys "$s" Return
e2e_type "$s" "売上"
e2e_keys "$s" End
d=$(_e2e_wait_for '^Zanflor$' DIALOG 1 "message box")
e2e_shot refused
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_expect "still a new slip" [ "$(xdotool getwindowname "$s")" = "振替伝票の新規入力" ]
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli check Data1.dfm >"$E2E_WORK/check.txt"
e2e_expect "the refused slip is not in the book" grep -q ' 1 slips' "$E2E_WORK/check.txt"
e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
row() { awk -F'\t' -v n="$1" '$2 == n { print $5 "|" $6 }' "$E2E_WORK/balance.tsv"; }
e2e_expect "現金 as before [$(row 現金)]" [ "$(row 現金)" = "922,337,203,685,000|0" ]
