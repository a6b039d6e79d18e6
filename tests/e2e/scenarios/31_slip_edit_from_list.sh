# A slip edited from the ledger list's popup (データの編集): an amount that is no number is
# refused with a message, the corrected amount saved by End into the same slip, which is then
# called back by its number; 保存して終了 writes the book and keeps the editor's texts.
e2e_book 現金 借入金 1000 01/05 借入
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58              # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金: the list shows its entry second
e2e_click "$w" 330 72
xdotool mousemove --sync --window "$w" 600 500 # away from where the popup opens
e2e_popup "$w" Menu Down Return               # データの編集
s=$(e2e_window '^入力済みの振替伝票を編集$')

e2e_keys "$s" Down Down # from the date to the summary, then to line 1's amount
e2e_keys "$s" ctrl+a
e2e_type "$s" "abc"
e2e_keys "$s" End
e2e_dialog Return # the conversion error; the editor keeps its mode and texts
e2e_expect "still editing the slip" [ "$(xdotool getwindowname "$s")" = "入力済みの振替伝票を編集" ]
e2e_keys "$s" ctrl+a
e2e_type "$s" "1,200"
e2e_keys "$s" End
e2e_window '^振替伝票の新規入力$' >/dev/null # saved: on to a new slip

e2e_click "$s" 235 20 # the slip number, then 番号で呼び出し
e2e_keys "$s" ctrl+a
e2e_type "$s" "1"
e2e_click "$s" 330 20
e2e_window '^入力済みの振替伝票を編集$' >/dev/null

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
row() { awk -F'\t' -v n="$1" '$2 == n { print $5 "|" $6 }' "$E2E_WORK/balance.tsv"; }
e2e_expect "現金 debited the new amount [$(row 現金)]" [ "$(row 現金)" = "1,200|0" ]
e2e_expect "借入金 credited it [$(row 借入金)]" [ "$(row 借入金)" = "0|1,200" ]
e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
e2e_expect "the same slip, no new one" grep -qE '^ *LastSlipNo = 1$' "$E2E_WORK/book.txt"
e2e_cli dump ZanflorFm.df1 >"$E2E_WORK/windows.txt"
e2e_expect "the editor's amount is kept for the next start" \
    grep -qF "'1,200'" "$E2E_WORK/windows.txt"
