# 終了 ends at once, asks nothing and leaves the book as it was; the next start opens the same
# data file and shows the explorer as it was left: place, size, monthly mode and month.
e2e_book 現金 借入金 2000 01/20 借入 現金 商品の売上 5000 03/05 売上A
cp "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_expect "caption names the data file" \
    [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm" ]
xdotool windowmove --sync "$w" 40 30
xdotool windowsize --sync "$w" 1000 640
e2e_menu "$w" v m # 月別表示: January
e2e_click "$w" 467 35 # 翌月: February
e2e_menu "$w" f x # 終了
e2e_exit
e2e_expect "the book is not written" cmp -s "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"
e2e_cli dump ZanflorFm.df1 | sed -n '/^object SbjExplr/,/^end/p' >"$E2E_WORK/explorer1.txt"
for line in "  Left = 40" "  Top = 30" "  Width = 1000" "  Height = 640" "  ShowMonth = 2"; do
    e2e_expect "explorer state has [$line]" grep -qxF "$line" "$E2E_WORK/explorer1.txt"
done
e2e_expect "monthly mode kept" grep -A1 -x '  object ShowMonthly1: QAction' "$E2E_WORK/explorer1.txt" |
    grep -qx '    Checked = True'

e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_expect "caption names the same data file" \
    [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm" ]
geometry=$(xdotool getwindowgeometry "$w" | tr -s ' \n' ' ')
e2e_expect "place and size restored [$geometry]" \
    grep -q 'Position: 40,30 .*Geometry: 1000x640' <<<"$geometry"
e2e_menu "$w" f x
e2e_exit
e2e_cli dump ZanflorFm.df1 | sed -n '/^object SbjExplr/,/^end/p' >"$E2E_WORK/explorer2.txt"
e2e_expect "the second end writes the same state" cmp -s "$E2E_WORK/explorer1.txt" "$E2E_WORK/explorer2.txt"
