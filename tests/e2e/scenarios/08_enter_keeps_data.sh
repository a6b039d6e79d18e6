# Enter on a question that replaces a file or deletes data keeps them: 名前を付けて保存 over an
# existing file and 削除 of a selected entry both answer Cancel. Enter on "データを保存しますか？"
# saves.
e2e_book 現金 借入金 2000 01/20 借入
echo "not a book" >"$E2E_DIR/other.dfm"
cp "$E2E_DIR/other.dfm" "$E2E_WORK/other.orig"
touch -d '2000-01-01' "$E2E_DIR/Data1.dfm"
touch -d '2000-01-02' "$E2E_WORK/before-close" # a time of its own: the clock may be moved
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')

e2e_menu "$w" f a # 名前を付けて保存
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/other.dfm"
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_dialog Return # " は既に存在します．上書きしますか？"
e2e_expect "Enter keeps the existing file" cmp -s "$E2E_DIR/other.dfm" "$E2E_WORK/other.orig"
e2e_expect "the explorer stays on its own book" \
    [ "$(xdotool getwindowname "$w")" = "Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm" ]

e2e_click "$w" 40 58              # 総勘定元帳
e2e_keys "$w" Home Down Down Down # 資産, 流動資産, 現金: its entry is the list's second row
e2e_click "$w" 330 72
e2e_keys "$w" Delete
e2e_dialog Return # "選択した取引データを削除します"

e2e_close "$w"
e2e_dialog Return # "データを保存しますか？": はい
e2e_exit
e2e_expect "Enter on the close question saves" [ "$E2E_DIR/Data1.dfm" -nt "$E2E_WORK/before-close" ]
e2e_cli check Data1.dfm >"$E2E_WORK/check.txt"
e2e_expect "the entry was not deleted [$(cat "$E2E_WORK/check.txt")]" \
    grep -q ' 1 slips' "$E2E_WORK/check.txt"
