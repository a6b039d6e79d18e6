# First start with neither a settings file nor a data file: the question, No, the default book
# unbound; the first save asks for a file; 終了 writes settings and window states, no book.
e2e_start
e2e_dialog alt+n  # データファイルが既にあれば指定して下さい
e2e_dialog Return # データを新規作成します
e2e_new_book Return # this year's book, the standard chart
w=$(e2e_window '^Zanflor 総勘定元帳')
title=$(xdotool getwindowname "$w")
e2e_expect "caption [$title]" [ "$title" = "Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm" ]

e2e_menu "$w" f s # 上書き保存 of an unbound book: the save dialog
d=$(e2e_file_dialog)
e2e_expect "Qt's dialogs speak Japanese" [ "$(xdotool getwindowname "$d")" = "名前を付けて保存" ]
e2e_keys "$d" Escape
e2e_wait_gone "$d"
e2e_expect "no data file after a cancelled save" [ ! -e "$E2E_DIR/Data1.dfm" ]

e2e_menu "$w" f x # 終了
e2e_exit
e2e_expect "no data file written" [ ! -e "$E2E_DIR/Data1.dfm" ]
e2e_cli dump Zanflorini.dfi >"$E2E_WORK/settings.txt"
e2e_expect "settings name the missing Data1.dfm" \
    grep -qxF "  DumDataFile = '$E2E_DIR/Data1.dfm'" "$E2E_WORK/settings.txt"
e2e_cli dump ZanflorFm.df1 >"$E2E_WORK/states.txt"
e2e_expect "eight window streams in registry order" \
    [ "$(grep -E '^object ' "$E2E_WORK/states.txt" | awk '{print $3}' | tr '\n' ' ')" = \
    "TSbjExplr TBSPanelFm TDPPanelFm TPLPanelFm TSubjectMakeDlg TSettleForm TSlipEdit TInvEditFm " ]
