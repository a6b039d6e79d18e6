# A slip corrected from the ledger list's popup (データの編集) reaches the book's record of
# corrections: after 保存して終了, zanflor-cli history shows the slip before and after, made at
# the pinned day and time, late (the slip is of 1998). The record's window opens from the 帳簿 menu.
export ZANFLOR_TIME=09:30:00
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
e2e_type "$s" "1,200"
e2e_keys "$s" End
e2e_window '^振替伝票の新規入力$' >/dev/null # saved: on to a new slip

e2e_menu "$w" b h # 帳簿 → 伝票の訂正・削除履歴
h=$(e2e_window '^伝票の訂正・削除履歴$')
e2e_keys "$h" Escape

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli history Data1.dfm --tsv >"$E2E_WORK/history.tsv" || e2e_fail "history refused the book"
e2e_log "$(cat "$E2E_WORK/history.tsv")"
row() { awk -F'\t' -v side="$1" '$2 == "訂正" && $6 == side { print $1 "|" $3 "|" $5 "|" $7 }' \
    "$E2E_WORK/history.tsv"; }
e2e_expect "the slip before [$(row 前)]" \
    [ "$(row 前)" = "${ZANFLOR_TODAY//-//} 09:30:00|1|遅延|1998/01/05 借入 借方 現金 1,000 / 貸方 借入金 1,000" ]
e2e_expect "the slip after [$(row 後)]" \
    [ "$(row 後)" = "${ZANFLOR_TODAY//-//} 09:30:00|1|遅延|1998/01/05 借入 借方 現金 1,200 / 貸方 借入金 1,200" ]
e2e_expect "nothing else recorded" [ "$(wc -l <"$E2E_WORK/history.tsv")" = 3 ]
e2e_cli check Data1.dfm >/dev/null || e2e_fail "the saved book does not read clean"
