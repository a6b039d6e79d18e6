# A second copy of the program on the book the first holds: "読み出し専用で開きます", its save
# in place fails with an error and leaves the file as it was; its save as to another name works.
e2e_book 現金 借入金 2000 01/20 借入
cp "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"
e2e_start
first=$E2E_PID
w1=$(e2e_window '^Zanflor 総勘定元帳')

e2e_start
second=$E2E_PID
e2e_dialog Return # 読み出し専用で開きます
w2=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w2" f s # 上書き保存: refused
e2e_dialog Return  # the error
e2e_expect "the second copy keeps running" e2e_running
e2e_expect "the refused save leaves the book as it was" cmp -s "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"

e2e_menu "$w2" f a # 名前を付けて保存
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/copy.dfm"
e2e_keys "$d" Return
e2e_wait_gone "$d"
w2=$(e2e_window "^Zanflor 総勘定元帳 $E2E_DIR/copy.dfm\$")
e2e_expect "save as writes the other file" e2e_cli check copy.dfm
e2e_menu "$w2" f x
e2e_exit

E2E_PID=$first
e2e_menu "$w1" f x
e2e_exit
e2e_expect "the first copy's book is as it was" cmp -s "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"
