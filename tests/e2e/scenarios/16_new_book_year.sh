# The first start asks the new book's year: on 3 January this year and the one just ended are
# offered; a year out of range is refused with the range named in the question, which stays; the year
# just ended with the freelancer's chart is written as asked. 新規作成 asks again: Escape keeps
# the book, Return makes this year's standard book.
export ZANFLOR_TODAY=2027-01-03
e2e_start
e2e_dialog alt+n  # データファイルが既にあれば指定して下さい
e2e_dialog Return # データを新規作成します
q=$(e2e_wait_dialog '^新規作成$')
e2e_keys "$q" ctrl+a
e2e_type "$q" 1997
before=$(e2e_picture "$q")
e2e_keys "$q" Return
e2e_until "the refusal shown in the question" e2e_changed "$q" "$before"
e2e_shot refused_year
e2e_expect "the question stays after a refused year" \
    bash -c "xwininfo -id $q | grep -q IsViewable"
e2e_keys "$q" ctrl+a
e2e_type "$q" 2026
e2e_keys "$q" Tab Down Return # the freelancer's chart, OK
e2e_wait_gone "$q"
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" f s # 上書き保存: the save dialog of an unbound book, Data1.dfm offered
d=$(e2e_file_dialog)
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_until "the book is written" [ -e "$E2E_DIR/Data1.dfm" ]
e2e_expect "a 2026 book of the freelancer's chart" \
    [ "$(e2e_cli check Data1.dfm)" = "year 2026, 69 subjects, 0 slips, 0 allot notes" ]
e2e_cli statements Data1.dfm --tsv >"$E2E_WORK/statements.tsv"
for subject in 支払手数料 新聞図書費 研修費 会議費 車両費; do
    e2e_expect "$subject is on the 損益計算書" grep -q "$subject" "$E2E_WORK/statements.tsv"
done

e2e_menu "$w" f n # 新規作成, cancelled
e2e_new_book Escape
e2e_expect "a cancelled question keeps the book" \
    [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm" ]
e2e_menu "$w" f n
e2e_new_book Return
e2e_until "the new book's caption" bash -c "xdotool getwindowname $w | grep -q 新規作成"
e2e_menu "$w" f x # 終了
e2e_exit
e2e_expect "the saved book is kept" \
    [ "$(e2e_cli check Data1.dfm)" = "year 2026, 69 subjects, 0 slips, 0 allot notes" ]
