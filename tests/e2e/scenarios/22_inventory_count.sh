# The inventory count from the tree's popup, typed with the keyboard: the reduction from the
# book value 500,000 to the counted 320,000 goes to 売上原価 as a slip; 保存して終了 saves it.
e2e_book 商品（製品） 現金 500000 03/01 仕入
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58 # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Down Down Down Down Down Down Down Down Down Down # 商品（製品）
e2e_popup "$w" Menu Up Return # the last item, 棚卸高の編集
c=$(e2e_window 'の棚卸を実施$')
e2e_keys "$c" Return         # the count date 12/31 as it is: on to the counted value
e2e_keys "$c" ctrl+a
e2e_type "$c" "320000"
# The cost subject 売上原価 as it is, then Enter on the record button presses it.
e2e_keys "$c" Return Return Return
e2e_wait_gone "$c"
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm >"$E2E_WORK/balance.txt"
e2e_expect "the inventory is credited the reduction" \
    grep -qE '^      商品（製品） 1081 +0 +500,000 +180,000 +320,000$' "$E2E_WORK/balance.txt"
e2e_expect "売上原価 is debited the reduction" \
    grep -qE '^  売上原価 401 +0 +180,000 +0 +180,000$' "$E2E_WORK/balance.txt"
