# 新規作成 while the settlement window is shown: no message about missing subjects, the
# settlement window's title becomes the new book's year, and 終了 ends without a question.
e2e_book 現金 商品の売上 5000 03/05 売上A
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_expect "the book's year is in the title" \
    [ "$(xdotool getwindowname "$s")" = " 平成 10(1998)年分所得税青色申告決算書(一般用)" ]
e2e_menu "$w" f n # 新規作成
e2e_new_book Return # the year of the programs' today
new_book_shown() {
    xdotool getwindowname "$w" | grep -q '新規作成' &&
        xdotool getwindowname "$s" | grep -q "(${ZANFLOR_TODAY%%-*})年分所得税青色申告決算書"
}
e2e_until_quiet "the explorer and the settlement window show the new book" new_book_shown
e2e_shot new_book
e2e_menu "$w" f x # 終了
e2e_exit
