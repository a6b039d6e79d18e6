# Subjects with large balances clicked in the tree: the program shows them and keeps working.
# (The status bar's texts are checked by the window tests; the screenshots are kept on failure.)
e2e_book 現金 借入金 499964 02/01 借入 事業主貸 当座預金 1727333781 03/01 引出
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
# The window lies at 0,0; tree rows are 19 pixels apart. A selected row has the colour the root's
# row has at the start.
selected=$(e2e_pixel 180 55)
e2e_click "$w" 100 112 # 現金
e2e_expect "現金 selected" [ "$(e2e_pixel 180 112)" = "$selected" ]
e2e_shot cash
e2e_click "$w" 100 131 # 当座預金
e2e_expect "当座預金 selected" [ "$(e2e_pixel 180 131)" = "$selected" ]
e2e_expect "the root no longer selected" [ "$(e2e_pixel 180 55)" != "$selected" ]
e2e_shot current-account
geometry=$(xdotool getwindowgeometry "$w" | tr -s ' \n' ' ')
e2e_expect "the window keeps its size [$geometry]" grep -q 'Geometry: 980x600' <<<"$geometry"
e2e_menu "$w" f x
e2e_exit
