# The subject tree's popup from the keyboard: a child subject of 現金 named in place, its opening
# balance through the in-place editor, then 保存して終了; the saved book carries both.
e2e_book
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58       # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金

e2e_popup "$w" shift+F10 Down Down Down Return # the tree's popup: 子科目の作成
d=$(_e2e_wait_for '作成する子科目の種類を選択' DIALOG 1 "child-kind dialog")
e2e_keys "$d" Return # the first kind, 資産に属する科目
e2e_wait_gone "$d"
e2e_type "$w" "Petty"
e2e_keys "$w" Return # ends the in-place edit: the name is set

e2e_keys "$w" Down # the new child's node
# The menu key opens the popup too: 期首残高の記入
e2e_popup "$w" Menu Down Down Down Down Down Down Down Down Return
d=$(_e2e_wait_for '期首残高の記入' DIALOG 1 "opening balance editor")
e2e_type "$d" "50000"
e2e_keys "$d" Return
e2e_wait_gone "$d"

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm >"$E2E_WORK/balance.txt"
e2e_expect "the child is saved under 現金 with its opening balance" \
    grep -qE '^      Petty +50,000 +0 +0 +50,000$' "$E2E_WORK/balance.txt"
e2e_expect "現金 sums its child" grep -qE '^    現金 101 +50,000 ' "$E2E_WORK/balance.txt"
