# The depreciation entry through the windows: 建物, bought during the year, dragged from the
# explorer's tree onto the first row of the settlement window's schedule (page 3), its dialog
# opened by a double click and filled with the keyboard, then "減価償却費を伝票に記録" and
# 保存して終了. The schedule row carries the typed parameters and the figures they give, and the
# slip splits the depreciation between 減価償却費 and 事業主貸 by the business ratio.
e2e_book 建物 借入金 1200000 01/10 店舗
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_keys "$s" ctrl+Tab ctrl+Tab # 減価償却費等 -3-: its schedule's first row at 90,132
# Both windows open at 0,0: the explorer goes below, its tree's top rows still on the screen.
xdotool windowmove --sync "$w" 0 710
xdotool windowraise "$w"
e2e_click "$w" 40 58                      # the tree's first node, 総勘定元帳
e2e_keys "$w" Home Down Down Left Down    # 資産, 流動資産 (closed), 固定資産: 建物 just below
# The screen's rectangle X Y W H as 8-bit "R G B" lines (xwdtopnm gives 16-bit samples).
screen_rgb() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 | pamcut -left "$1" -top "$2" \
        -width "$3" -height "$4" | pnmtoplainpnm | tail -n +4 |
        awk '{ for (i = 1; i <= NF; i++) v[n++] = $i } END { for (i = 0; i + 2 < n; i += 3)
             print v[i], v[i + 1], v[i + 2] }'
}
selected() { # the tree row at screen height $1 has the selection colour (blue)
    local r g b
    read -r r g b <<<"$(screen_rgb 160 "$1" 1 1)"
    [ $((b - r)) -gt 60 ]
}
first_row_text() { # how many pixels of the name cell of the schedule's first row are text
    screen_rgb 20 124 130 16 | awk '$1 + $2 + $3 < 384 { n++ } END { print n + 0 }'
}
first_row_filled() {
    [ "$(first_row_text)" -gt 20 ]
}
e2e_until "固定資産 is selected in the tree" selected 822
e2e_expect "no schedule row is filled before the drop" [ "$(first_row_text)" -eq 0 ]
e2e_drag "" 100,841 110,820 120,700 110,500 100,300 90,140 90,132 # 建物 onto the first row
e2e_until "the first row shows the dropped asset" first_row_filled
e2e_shot dropped
xdotool mousemove 90 132 click --repeat 2 --delay 80 1 # the pointer is there: no --sync
d=$(e2e_wait_dialog '^建物 についての詳細$')
# 数量, 取得年月日 (kept), 取得価額, 償却方法 (定率法), 耐用年数, 期間, 割増 (kept), 改定取得価額
# (kept), 割合, 摘要
e2e_keys "$d" ctrl+a 2 Tab Tab ctrl+a
e2e_type "$d" 1200000
e2e_keys "$d" Tab Down Tab ctrl+a 2 0 Tab ctrl+a 9 Tab Tab Tab ctrl+a 8 0 Tab ctrl+a
e2e_type "$d" shop
e2e_shot filled
e2e_keys "$d" Tab space # 減価償却費を伝票に記録
e2e_wait_gone "$d"
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli statements Data1.dfm >"$E2E_WORK/statements.txt"
e2e_cli balance Data1.dfm >"$E2E_WORK/balance.txt"
# Declining balance, 20 years: 0.109 of the cost (no opening balance) for 9 of 12 months.
e2e_expect "the schedule row shows 建物 with the typed parameters and their figures" \
    grep -qE '^ +0 建物 +2 +H10\.1 +1,200,000 +1,200,000 定率法 +20 +0\.109 +9/12 +98,100 +0 +98,100 +80 +78,480 +1,101,900 shop$' \
    "$E2E_WORK/statements.txt"
e2e_expect "the schedule holds that one asset" \
    [ "$(sed -n '/^減価償却費の計算/,/^ *計 /p' "$E2E_WORK/statements.txt" | wc -l)" -eq 3 ]
e2e_expect "the statement's 減価償却費 is the business part" \
    grep -qE '^ +18 減価償却費 +78,480$' "$E2E_WORK/statements.txt"
e2e_expect "減価償却費 carries the business part" \
    grep -qE '^  減価償却費 412 +0 +78,480 +0 +78,480$' "$E2E_WORK/balance.txt"
e2e_expect "事業主貸 carries the private part" \
    grep -qE '^  事業主貸 150 +0 +19,620 +0 +19,620$' "$E2E_WORK/balance.txt"
e2e_expect "建物 is credited with the whole depreciation" \
    grep -qE '^    建物 111 +0 +1,200,000 +98,100 +1,101,900$' "$E2E_WORK/balance.txt"
