# 保存して終了 with a book bound to no file: the save dialog; cancelled, the program keeps
# running and writes nothing; the second time a Japanese name is typed, the book is written
# there and the program ends without a further question.
e2e_start
e2e_dialog alt+n  # データファイルが既にあれば指定して下さい
e2e_dialog Return # データを新規作成します
e2e_new_book Return # this year's book, the standard chart
w=$(e2e_window '^Zanflor 総勘定元帳')

e2e_menu "$w" f e # 保存して終了
d=$(e2e_file_dialog)
e2e_keys "$d" Escape
e2e_wait_gone "$d"
e2e_expect "still running after the cancelled save" e2e_running
for f in Zanflorini.dfi ZanflorFm.df1 Data1.dfm; do
    e2e_expect "nothing written yet ($f)" [ ! -e "$E2E_DIR/$f" ]
done

e2e_menu "$w" f e
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/帳簿.dfm"
e2e_keys "$d" Return
e2e_exit
e2e_expect "the book is written to the typed name" e2e_cli check 帳簿.dfm
e2e_expect "the new book is of the programs' today's year" \
    [ "$(e2e_cli check 帳簿.dfm | cut -d, -f1)" = "year ${ZANFLOR_TODAY%%-*}" ]
e2e_cli dump Zanflorini.dfi >"$E2E_WORK/settings.txt"
e2e_expect "settings name the saved file" \
    grep -qxF "  DumDataFile = '$E2E_DIR/帳簿.dfm'" "$E2E_WORK/settings.txt"
e2e_expect "window states written" [ -s "$E2E_DIR/ZanflorFm.df1" ]
