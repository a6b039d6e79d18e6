# Subjects with large balances clicked in the tree: the status bar shows the whole-year balance
# whole, not cut to a shorter figure; the program keeps working.
e2e_book 現金 借入金 499964 02/01 借入 事業主貸 当座預金 1727333781 03/01 引出
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
# The window lies at 0,0; tree rows are 19 pixels apart. A selected row has the colour the root's
# row has at the start, once the tree is painted.
painted() {
    selected=$(e2e_pixel 180 55)
    [ "$selected" != "0 0 0" ] && [ "$selected" != "$(e2e_pixel 180 74)" ]
}
e2e_until "the tree painted with its root selected" painted
row_selected() { [ "$(e2e_pixel 180 "$1")" = "$selected" ]; }
e2e_click "$w" 100 112 # 現金
e2e_until "現金 selected" row_selected 112
e2e_click "$w" 100 131 # 当座預金
e2e_until "当座預金 selected" row_selected 131
e2e_expect "the root no longer selected" test "$(e2e_pixel 180 55)" != "$selected"
# "通年残高：-1,727,333,781" starts at x 623; its design width of 120 pixels would end the text
# near x 741 ("通年残高：-1,727"). The rest of the figure lies beyond.
beyond_design_width() { [ "$(e2e_dark_pixels 746 580 55 15)" -gt 20 ]; }
e2e_until "the balance panel shows the whole figure" beyond_design_width
e2e_shot current-account
geometry=$(xdotool getwindowgeometry "$w" | tr -s ' \n' ' ')
e2e_expect "the window keeps its size [$geometry]" grep -q 'Geometry: 980x600' <<<"$geometry"
e2e_menu "$w" f x
e2e_exit
