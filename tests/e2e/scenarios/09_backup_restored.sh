# A save keeps the replaced book under backup/; 開く on that backup and 名前を付けて保存 over the
# book bring the old state back, and the book replaced then is kept in the same backup/ folder.
e2e_book 現金 借入金 2000 01/20 借入
cp "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58              # 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金: its entry is the list's second row
e2e_click "$w" 330 72
e2e_keys "$w" Delete
e2e_dialog shift+Tab space # "選択した取引データを削除します": OK
e2e_menu "$w" f s          # 上書き保存
e2e_until "the save is done" [ -d "$E2E_DIR/backup" ]
backup=$(ls "$E2E_DIR"/backup/Data1.*.dfm)
e2e_expect "one backup, named by the time [$backup]" \
    grep -Eqx 'Data1\.[0-9]{8}-[0-9]{6}\.dfm' <<<"$(basename "$backup")"
e2e_expect "the backup is the replaced book" cmp -s "$backup" "$E2E_WORK/book.orig"
e2e_cli check Data1.dfm >"$E2E_WORK/check.txt"
e2e_expect "the saved book has lost its slip" grep -q ' 0 slips' "$E2E_WORK/check.txt"
e2e_expect "its checksum is written" \
    bash -c "cd '$E2E_DIR' && sha256sum --status -c Data1.dfm.sha256"

e2e_menu "$w" f o # 開く
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$backup"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_dialog Return # " はバックアップです．読み出し専用で開きます"
e2e_until "the backup is open" [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $backup" ]
e2e_menu "$w" f a # 名前を付けて保存
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/Data1.dfm"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_dialog shift+Tab space # " は既に存在します．上書きしますか？": OK
e2e_until "the book is saved under its name" \
    [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm" ]
e2e_menu "$w" f x
e2e_exit
e2e_expect "the book is restored" cmp -s "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"
e2e_cli check Data1.dfm >"$E2E_WORK/check.txt"
e2e_expect "with its slip" grep -q ' 1 slips' "$E2E_WORK/check.txt"
e2e_expect "the book replaced by the restore is kept too, in the same folder" \
    [ "$(ls "$E2E_DIR"/backup/Data1.*.dfm | wc -l)" -eq 2 -a ! -e "$E2E_DIR/backup/backup" ]
