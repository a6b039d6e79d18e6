# 開く on a backup opens it read only and says so; 上書き保存 then offers 名前を付けて保存, which
# keeps the work under a name of its own. Saves of the book meanwhile, more than the backups
# kept, never prune the backup that is open.
e2e_book 現金 借入金 2000 01/20 借入
(cd "$E2E_DIR" && sha256sum Data1.dfm >Data1.dfm.sha256)
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" f s # 上書き保存: the book's first backup
e2e_until "the save is done" [ -d "$E2E_DIR/backup" ]
backup=$(ls "$E2E_DIR"/backup/Data1.*.dfm)
cp "$backup" "$E2E_WORK/backup.orig"
e2e_expect "the backup carries a checksum of its own" \
    bash -c "cd '$E2E_DIR/backup' && sha256sum --status -c '$(basename "$backup").sha256'"

e2e_menu "$w" f o # 開く
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$backup"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_dialog Return # " はバックアップです．読み出し専用で開きます"
e2e_until "the backup is open" [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $backup" ]
e2e_click "$w" 40 58              # 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金: its entry is the list's second row
e2e_click "$w" 330 72
e2e_keys "$w" Delete
e2e_dialog shift+Tab space # "選択した取引データを削除します": OK

for i in $(seq 12); do
    e2e_cli resave Data1.dfm Data1.dfm
done
e2e_expect "the book's saves went on pruning" \
    [ "$(ls "$E2E_DIR"/backup/Data1.*.dfm | wc -l)" -eq 11 ]
e2e_expect "the open backup is kept as it was" cmp -s "$backup" "$E2E_WORK/backup.orig"

e2e_menu "$w" f s # 上書き保存
e2e_dialog alt+y  # " はバックアップのため上書き保存できません．名前を付けて保存しますか？"
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/Work.dfm"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_until "the work is saved under its own name" \
    [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $E2E_DIR/Work.dfm" ]
e2e_menu "$w" f x
e2e_exit
e2e_cli check Work.dfm >"$E2E_WORK/check.txt"
e2e_expect "the work has lost its slip" grep -q ' 0 slips' "$E2E_WORK/check.txt"
e2e_cli check Data1.dfm >"$E2E_WORK/check.txt"
e2e_expect "the book keeps it" grep -q ' 1 slips' "$E2E_WORK/check.txt"
e2e_expect "the backup is as it was" cmp -s "$backup" "$E2E_WORK/backup.orig"
e2e_expect "and checks against its own checksum" \
    bash -c "cd '$E2E_DIR/backup' && sha256sum --status -c '$(basename "$backup").sha256'"
