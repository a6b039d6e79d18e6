# Where the books live: --data-dir names the folder; files beside the program are offered a move
# into the user's data folder ($E2E_DIR): yes moves them (the settings' book followed there), no
# keeps them there and is remembered, so the next start asks nothing.
e2e_book 現金 元入金 1000 01/05 開業
mv "$E2E_DIR/Data1.dfm" "$E2E_BIN/Data1.dfm"
e2e_start --data-dir "$E2E_BIN"
w=$(e2e_window "^Zanflor 総勘定元帳 $E2E_BIN/Data1.dfm\$")
e2e_menu "$w" f x
e2e_exit
e2e_expect "--data-dir keeps the settings there" [ -s "$E2E_BIN/Zanflorini.dfi" -a -s "$E2E_BIN/ZanflorFm.df1" ]

e2e_start
e2e_dialog alt+y # ... データフォルダ ... へ移しますか？
w=$(e2e_window "^Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm\$")
for f in Data1.dfm Zanflorini.dfi ZanflorFm.df1; do
    e2e_expect "$f moved" [ -s "$E2E_DIR/$f" -a ! -e "$E2E_BIN/$f" ]
done
e2e_menu "$w" f x
e2e_exit
e2e_cli dump Zanflorini.dfi >"$E2E_WORK/settings.txt"
e2e_expect "the settings name the moved book" \
    grep -qxF "  DumDataFile = '$E2E_DIR/Data1.dfm'" "$E2E_WORK/settings.txt"

mv "$E2E_DIR/Data1.dfm" "$E2E_BIN/Data1.dfm"
rm "$E2E_DIR/Zanflorini.dfi" "$E2E_DIR/ZanflorFm.df1"
e2e_start
e2e_dialog alt+n # kept beside the program
w=$(e2e_window "^Zanflor 総勘定元帳 $E2E_BIN/Data1.dfm\$")
e2e_menu "$w" f x
e2e_exit
e2e_expect "the no is kept in the settings" \
    bash -c "'$E2E_BIN/zanflor-cli' dump '$E2E_BIN/Zanflorini.dfi' | grep -qx '  StayInProgramFolder = 1'"
e2e_start
w=$(e2e_window "^Zanflor 総勘定元帳 $E2E_BIN/Data1.dfm\$")
e2e_menu "$w" f x
e2e_exit
e2e_expect "nothing went into the data folder" [ -z "$(ls -A "$E2E_DIR")" ]
