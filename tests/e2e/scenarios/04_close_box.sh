# The close box asks "データを保存しますか？": Cancel keeps everything; No writes the settings
# and window states but not the book; Yes saves the book, then ends the same way.
e2e_book 現金 借入金 2000 01/20 借入
cp "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"

e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_close "$w"
e2e_dialog Escape # Cancel
e2e_expect "Cancel keeps the program running" e2e_running
e2e_expect "Cancel writes nothing" test ! -e "$E2E_DIR/Zanflorini.dfi" -a ! -e "$E2E_DIR/ZanflorFm.df1"
e2e_close "$w"
e2e_dialog alt+n # No
e2e_exit
e2e_expect "No writes the settings" [ -s "$E2E_DIR/Zanflorini.dfi" ]
e2e_expect "No writes the window states" [ -s "$E2E_DIR/ZanflorFm.df1" ]
e2e_expect "No leaves the book as it was" cmp -s "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"

# Yes: the book is written again (its bytes may equal the old ones, so the file's time tells).
rm "$E2E_DIR/Zanflorini.dfi" "$E2E_DIR/ZanflorFm.df1"
touch -d '2000-01-01' "$E2E_DIR/Data1.dfm"
touch -d '2000-01-02' "$E2E_WORK/before-yes" # a time of its own: the clock may be moved
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_close "$w"
e2e_dialog alt+y # Yes
e2e_exit
e2e_expect "Yes saves the book" [ "$E2E_DIR/Data1.dfm" -nt "$E2E_WORK/before-yes" ]
e2e_expect "the saved book reads back" e2e_cli check Data1.dfm
e2e_expect "Yes writes the settings and window states" \
    test -s "$E2E_DIR/Zanflorini.dfi" -a -s "$E2E_DIR/ZanflorFm.df1"
