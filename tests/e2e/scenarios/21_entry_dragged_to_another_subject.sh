# An entry dragged from the ledger list onto another subject of the tree moves there with its
# slip, side and amount; 保存して終了 saves it.
e2e_book 現金 借入金 1000 01/05 借入
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58              # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金: the list shows its entry second
entry_row_text() { # how many pixels of the 相手科目 cell of the list's second row are text
    e2e_dark_pixels 500 64 130 16
}
e2e_until "the list shows 現金's entry" [ "$(entry_row_text)" -gt 20 ]
e2e_drag "$w" 330,72 300,80 250,100 180,120 130,128 116,131 # onto 当座預金
e2e_until "the entry left 現金's list" [ "$(entry_row_text)" -eq 0 ]
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm >"$E2E_WORK/balance.txt"
e2e_expect "当座預金 carries the moved debit" \
    grep -qE '^    当座預金 102 +0 +1,000 +0 +1,000$' "$E2E_WORK/balance.txt"
e2e_expect "現金 has nothing left" grep -qE '^    現金 101 +0 +0 +0 +0$' "$E2E_WORK/balance.txt"
e2e_expect "借入金 keeps its credit" grep -qE '借入金 203 +0 +0 +1,000 +1,000$' "$E2E_WORK/balance.txt"
