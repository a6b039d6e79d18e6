# A declining-balance asset of 2029 whose opening (250,000) no path from its purchase reaches: the
# schedule's row gives the reason and counts nothing until the 改定取得価額 is typed into the
# entry dialog (double click on the row, the field after 割増), then 減価償却費を伝票に記録 posts
# 改定取得価額 x 改定償却率 and 保存して終了 keeps the typed value with the asset.
e2e_book --year 2029 --declining
e2e_cli statements Data1.dfm --tsv >"$E2E_WORK/before.tsv"
e2e_expect "the row says why it is not computed" \
    grep -q '^dp-error	0	改定取得価額が分かりません' "$E2E_WORK/before.tsv"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_keys "$s" ctrl+Tab ctrl+Tab # 減価償却費等 -3-: its schedule's first row at 90,132
xdotool mousemove 90 132 click --repeat 2 --delay 80 1
d=$(e2e_wait_dialog '^複合機 についての詳細$')
# 数量, 取得年月日, 取得価額, 償却方法, 耐用年数, 期間, 割増: kept; then 改定取得価額
e2e_keys "$d" Tab Tab Tab Tab Tab Tab Tab ctrl+a
e2e_type "$d" 250000
e2e_shot typed
e2e_keys "$d" Tab Tab Tab space # 事業専用割合, 摘要, 減価償却費を伝票に記録
e2e_wait_gone "$d"
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli statements Data1.dfm >"$E2E_WORK/statements.txt"
e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
# 250,000 x 0.500 for twelve months, the 償却保証額 1,000,000 x 0.10800 under the 取得価額.
e2e_expect "the row takes the typed 改定取得価額 and the 改定償却率" \
    grep -qE '^ +0 複合機 +1 +R8\.4 +1,000,000 +250,000 定率法 +5 +0\.500 +12/12 +125,000 +0 +125,000 +100 +125,000 +125,000$' \
    "$E2E_WORK/statements.txt"
e2e_expect "the 償却保証額 under it" grep -qE '^ +\(108,000\)$' "$E2E_WORK/statements.txt"
e2e_expect "the typed value is kept with the asset" \
    grep -q 'Deprec.RevisedAcValue = 250000' "$E2E_WORK/book.txt"
e2e_expect "the statement's 減価償却費" grep -qE '^ +18 減価償却費 +125,000$' "$E2E_WORK/statements.txt"
