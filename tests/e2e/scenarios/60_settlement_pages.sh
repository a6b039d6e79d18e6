# The settlement window from the explorer's menu: its four pages turned with the keyboard, then
# 終了 from the explorer. The window-state file keeps the page that was active, and the panels'
# contents went back to their own windows before the states were written.
e2e_book 現金 商品の売上 5000 03/05 売上A 旅費交通費 現金 1200 04/01 出張
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_expect "the title is the era date of the book's year" \
    [ "$(xdotool getwindowname "$s")" = " 平成 10(1998)年分所得税青色申告決算書(一般用)" ]
e2e_expect "the explorer is not blocked" e2e_running
e2e_shot page1
for page in 2 3 4; do
    before=$(e2e_picture "$s")
    e2e_keys "$s" ctrl+Tab
    e2e_until "page $page is shown" e2e_changed "$s" "$before"
    e2e_shot "page$page"
done
e2e_menu "$w" f x # 終了
e2e_exit
e2e_cli dump ZanflorFm.df1 >"$E2E_WORK/states.txt"
sed -n '/^object SettleForm/,/^end/p' "$E2E_WORK/states.txt" >"$E2E_WORK/settle.txt"
e2e_expect "the last page turned to is kept" grep -q 'ActivePage = TabSheet4' "$E2E_WORK/settle.txt"
e2e_expect "the taxpayer block, which the book keeps, is not in the window state" \
    sh -c "! grep -q Memo \"$E2E_WORK/settle.txt\""
for panel in BSPanelFm DPPanelFm PLPanelFm; do
    e2e_expect "$panel keeps its own contents" grep -q "^object $panel" "$E2E_WORK/states.txt"
done
