# ヘルプ → 使い方 from the keyboard opens the guide window.
e2e_book
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_popup "$w" alt+h Return
g=$(e2e_window '^使い方$')
e2e_close "$g"
e2e_close "$w"
e2e_dialog alt+n
e2e_exit
