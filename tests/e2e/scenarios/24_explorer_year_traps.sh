# Two traps of a year kept from the keyboard: 元入金's 期首残高の記入 is a question, and it names
# the amount it will set (here 現金's opening balance, the only one), so that OK is seen to be
# what sets it; a child made under 負債, whose last child lies below the visible part of the
# tree, is named in place all the same (its editor is scrolled into view and has the keys).
e2e_book
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58              # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金
e2e_popup "$w" Menu Down Down Down Down Down Down Down Down Return # 期首残高の記入
d=$(_e2e_wait_for '期首残高の記入' DIALOG 1 "opening balance editor")
e2e_keys "$d" ctrl+a
e2e_type "$d" "1568750"
e2e_keys "$d" Return
e2e_wait_gone "$d"

e2e_type "$w" "元" # the tree's search: 元入金
e2e_popup "$w" Menu Down Down Return # its enabled items: 科目コードを設定, 期首残高の記入
d=$(e2e_message)
e2e_said "元入金を 1,568,750 円にします（資産と負債の差）"
e2e_keys "$d" shift+Tab space # OK
e2e_wait_gone "$d"

e2e_keys "$w" Home $(printf 'Down %.0s' $(seq 24)) # 負債, below 資産's 23 rows
thumb=$(e2e_pixel 197 70) # the top of the tree's scroll bar: its thumb, the tree at the top
e2e_popup "$w" Menu Down Return # a head's only item: 子科目の作成
d=$(_e2e_wait_for '作成する子科目の種類を選択' DIALOG 1 "child-kind dialog")
e2e_keys "$d" Return # 負債に属する科目
e2e_wait_gone "$d"
scrolled() { [ "$(e2e_pixel 197 70)" != "$thumb" ]; }
e2e_until "the tree scrolls down to the new child's editor" scrolled
e2e_type "$w" "Kariire2"
e2e_keys "$w" Return

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm >"$E2E_WORK/balance.txt"
e2e_expect "元入金 opens with the amount the question named" \
    grep -qE '^  元入金 350 +1,568,750 ' "$E2E_WORK/balance.txt"
e2e_expect "the child under 負債 is named as typed" grep -qE '^  Kariire2 ' "$E2E_WORK/balance.txt"
