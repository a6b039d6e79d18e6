# A book holding a reference list whose entry names the subject beside it, last first in the
# teardown: the program starts on it, saves and ends cleanly, and starts and ends on the saved
# book again.
e2e_book --sibling-entry 現金 商品の売上 5000 02/03 売上
e2e_expect "the book reads on the command line" e2e_cli check Data1.dfm

e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_close "$w"
e2e_dialog alt+y # Yes: save, then end
e2e_exit
e2e_expect "the saved book reads back" e2e_cli check Data1.dfm
e2e_cli dump Data1.dfm >"$E2E_WORK/dump.txt" 2>&1 || true
e2e_expect "the saved book keeps the entry's subject" grep -q 隣の損失 "$E2E_WORK/dump.txt"

e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_close "$w"
e2e_dialog alt+n # No: end without saving
e2e_exit
