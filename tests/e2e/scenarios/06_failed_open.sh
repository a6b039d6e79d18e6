# 開く on a file that cannot be read either way: "読み出し専用で開きます", then "… を開けません";
# afterwards every click in the tree shows a subject of the book that is current, and the
# program still ends in order.
e2e_book 現金 借入金 2000 01/20 借入
cp "$E2E_DATA/cli/truncated.dfm" "$E2E_DIR/bad.dfm"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" f o # 開く
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/bad.dfm"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_dialog Return # 読み出し専用で開きます
e2e_dialog Return # … を開けません
# The tree's first rows, 19 pixels apart from the root at y 55.
for y in 55 74 93 112 131 150; do
    e2e_click "$w" 100 "$y"
done
e2e_keys "$w" Down Down Up
e2e_expect "the program survives the clicks" e2e_running
e2e_menu "$w" f x
e2e_exit
e2e_expect "the book was not written" cmp -s "$E2E_DIR/bad.dfm" "$E2E_DATA/cli/truncated.dfm"
