# Depreciable assets registered without a drag: 減価償却資産の登録... from the tree's popup of 建物
# (its cost typed in full-width figures, longer than twelve characters, then recorded), from the
# settlement window's 決算 menu (車両運搬具, its dialog cancelled), and by a double click on an
# empty row of the schedule (the first asset offered, cancelled too). A cancelled dialog takes
# back the row its registration placed: the schedule keeps 建物 alone.
e2e_book 建物 借入金 3000000000 01/10 店舗
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_keys "$s" ctrl+Tab ctrl+Tab # 減価償却費等 -3-: its schedule's first row at 90,132
xdotool windowmove --sync "$w" 0 710
xdotool windowraise "$w"
e2e_click "$w" 40 58                          # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Left Down Down   # 資産, 流動資産 (closed), 固定資産, 建物
e2e_popup "$w" Menu Up Return # the popup's last item: 減価償却資産の登録...
d=$(e2e_wait_dialog '^建物 についての詳細$')
e2e_keys "$d" Tab Tab ctrl+a # 取得価額
e2e_type "$d" "３，０００，０００，０００"
e2e_keys "$d" Tab Tab Tab Tab Tab Tab Tab Tab space # 減価償却費を伝票に記録
e2e_wait_gone "$d"

e2e_click "$s" 152 9 # the menu bar's 決算
e2e_until "the 決算 menu shows" _e2e_popup_shown
xdotool key --delay 60 Up Return # its last item, 減価償却資産の登録...
d=$(e2e_wait_dialog '^減価償却資産の登録$')
e2e_keys "$d" Down Down Return # 建物付属設備, 機械装置, 車両運搬具
d=$(e2e_wait_dialog '^車両運搬具 についての詳細$')
e2e_keys "$d" Escape
e2e_wait_gone "$d"

xdotool mousemove 90 195 click --repeat 2 --delay 80 1 # the schedule's fourth row, empty
d=$(e2e_wait_dialog '^減価償却資産の登録$')
e2e_keys "$d" Return # the first offered: 建物付属設備
d=$(e2e_wait_dialog '^建物付属設備 についての詳細$')
e2e_keys "$d" Escape
e2e_wait_gone "$d"

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli statements Data1.dfm >"$E2E_WORK/statements.txt"
e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
e2e_expect "建物 on the first row with its whole cost" \
    grep -qE '^ +0 建物 .* 3,000,000,000 ' "$E2E_WORK/statements.txt"
e2e_expect "the cancelled 車両運搬具 is not on the schedule" \
    bash -c "! grep -qE '^ +[0-9]+ 車両運搬具 .*定額法' '$E2E_WORK/statements.txt'"
e2e_expect "the cancelled 建物付属設備 is not on the schedule" \
    bash -c "! grep -qE '^ +[0-9]+ 建物付属設備 .*定額法' '$E2E_WORK/statements.txt'"
e2e_expect "the schedule holds 建物 alone" \
    [ "$(sed -n '/^減価償却費の計算/,/^ *計 /p' "$E2E_WORK/statements.txt" | wc -l)" -eq 3 ]
e2e_expect "the depreciation of 建物 was recorded" grep -qF "'減価償却実施'" "$E2E_WORK/book.txt"
