# A book whose checksum file no longer matches it (changed or damaged after its last save) is
# opened with a warning; Enter keeps it read only, so 上書き保存 is refused and the book stays as
# it was. The command line's check says the same and fails.
e2e_book 現金 借入金 2000 01/20 借入
(cd "$E2E_DIR" && sha256sum Data1.dfm >Data1.dfm.sha256)
e2e_expect "the book checks clean with its checksum" e2e_cli check Data1.dfm
# What a change of the book's bytes would give, the book itself left readable.
printf '%064d  Data1.dfm\n' 0 >"$E2E_DIR/Data1.dfm.sha256"
cp "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.changed"
if e2e_cli check Data1.dfm >/dev/null 2>"$E2E_WORK/check.err"; then
    e2e_fail "check passed a book unlike its checksum"
fi
e2e_expect "check says why [$(cat "$E2E_WORK/check.err")]" \
    grep -q 'チェックサムが一致しません' "$E2E_WORK/check.err"

e2e_start
e2e_dialog Return # the warning: いいえ keeps it read only
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" f s # 上書き保存: refused
e2e_dialog Return # the error
e2e_menu "$w" f x
e2e_exit
e2e_expect "the book is as it was" cmp -s "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.changed"
e2e_expect "no backup was made" test ! -e "$E2E_DIR/backup"
