# A second purchase of 工具器具備品 registered as an asset of its own: 減価償却資産の登録... from
# the tree's popup asks the new asset's name (カメラ, typed over the 工具器具備品2 offered), then
# each purchase line of the year whether it moves onto it: the April laptop stays (Enter: No),
# the June camera moves (Yes). The entry dialog opens for カメラ, and its cost is recorded.
e2e_book 工具器具備品 現金 100000 04/01 ノートPC 工具器具備品 現金 80000 06/01 カメラ
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58 # the tree's first node, 総勘定元帳
# 資産, 流動資産 (closed), 固定資産, 建物, 建物付属設備, 機械装置, 車両運搬具, 工具器具備品
e2e_keys "$w" Home Down Down Left Down Down Down Down Down Down
e2e_popup "$w" Menu Up Return # the popup's last item: 減価償却資産の登録...
d=$(e2e_wait_dialog '^減価償却資産の登録$')
e2e_type "$d" "カメラ"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_dialog Return # 4/1 ノートPC 100,000円を カメラ に移しますか？ (No by default)
e2e_dialog alt+y # 6/1 カメラ 80,000円を カメラ に移しますか？
d=$(e2e_wait_dialog '^カメラ についての詳細$')
e2e_keys "$d" Tab Tab ctrl+a # 取得価額
e2e_type "$d" "80000"
e2e_keys "$d" Tab Tab Tab Tab Tab Tab Tab Tab space # 減価償却費を伝票に記録
e2e_wait_gone "$d"

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_expect "each purchase line of the year was asked about, in order" \
    [ "$(cat "$E2E_WORK/dialogs.txt")" = "$(printf '%s\n' \
        '4/1 ノートPC 100,000円を カメラ に移しますか？' \
        '6/1 カメラ 80,000円を カメラ に移しますか？')" ]
e2e_cli statements Data1.dfm >"$E2E_WORK/statements.txt"
e2e_cli ledger Data1.dfm --subject カメラ --tsv >"$E2E_WORK/camera.tsv"
e2e_expect "the camera's purchase is on カメラ" \
    grep -qP '^カメラ\t1998/06/01\t\d+\t現金\tカメラ\t\t80000\t' "$E2E_WORK/camera.tsv"
e2e_expect "the laptop's stays on 工具器具備品" \
    bash -c "! grep -qF 'ノートPC' '$E2E_WORK/camera.tsv'"
e2e_expect "カメラ is on the schedule with its cost" \
    grep -qE '^ +[0-9]+ カメラ .* 80,000 ' "$E2E_WORK/statements.txt"
e2e_expect "工具器具備品 is not on the schedule" \
    bash -c "! grep -qE '^ +[0-9]+ 工具器具備品 .*定額法' '$E2E_WORK/statements.txt'"
e2e_expect "the balance sheet's 工具器具備品 sums the laptop and the camera's book value" \
    grep -qE '^ +[0-9]+ 工具器具備品 +0 +165,600$' "$E2E_WORK/statements.txt"
