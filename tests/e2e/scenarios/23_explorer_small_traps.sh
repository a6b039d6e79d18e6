# The explorer's small traps, from the keyboard: 期首残高の記入 on a subject at 0 shows "0" and
# Enter takes it without a word; an amount in full-width figures is read; a rename confirmed
# unchanged says nothing; a child subject whose naming is given up (Escape) is not kept.
e2e_book
e2e_cli balance Data1.dfm >"$E2E_WORK/before.txt"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58              # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金
quiet() { # no message box within a moment
    sleep 0.5
    [ -z "$(_e2e_find '^Zanflor$' DIALOG)" ]
}
carry() { # 期首残高の記入, the eighth enabled item of the tree's popup
    e2e_popup "$w" Menu Down Down Down Down Down Down Down Down Return
    _e2e_wait_for '期首残高の記入' DIALOG 1 "opening balance editor"
}

d=$(carry)
e2e_keys "$d" Return # "0" as shown
e2e_wait_gone "$d"
e2e_expect "Enter on the shown 0 is taken without a message" quiet
d=$(carry)
e2e_keys "$d" ctrl+a
e2e_type "$d" "１２，０００"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_expect "full-width figures are read" quiet

e2e_popup "$w" Menu Down Down Down Down Down Down Return # 名前の変更
e2e_keys "$w" Return                                    # confirmed unchanged
e2e_expect "an unchanged name is no change, no refusal" quiet

e2e_popup "$w" shift+F10 Down Down Down Return # 子科目の作成
d=$(_e2e_wait_for '作成する子科目の種類を選択' DIALOG 1 "child-kind dialog")
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_keys "$w" Escape # the naming given up

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm >"$E2E_WORK/balance.txt"
e2e_expect "現金 opens with 12,000" grep -qE '^    現金 101 +12,000 ' "$E2E_WORK/balance.txt"
e2e_expect "no subject was added (no unnamed child is kept)" \
    [ "$(wc -l <"$E2E_WORK/balance.txt")" -eq "$(wc -l <"$E2E_WORK/before.txt")" ]
