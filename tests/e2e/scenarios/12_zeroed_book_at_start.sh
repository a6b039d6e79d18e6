# The program starts on a book whose bytes after the first 4,097 are zeros, its length kept: the
# read fails both ways ("読み出し専用で開きます", then "… を開けません" with the place of the
# damage), the book is bound to no file, so 保存して終了 asks for a file instead of writing over
# it; the file stays as it was and the command line refuses it too.
e2e_book 現金 借入金 2000 01/20 借入 現金 売上 3000 02/10 売上
book=$E2E_DIR/Data1.dfm
size=$(stat -c %s "$book")
head -c 4097 "$book" >"$E2E_WORK/zeroed.dfm"
truncate -s "$size" "$E2E_WORK/zeroed.dfm"
cp "$E2E_WORK/zeroed.dfm" "$book"
e2e_start
e2e_dialog Return # 読み出し専用で開きます
e2e_dialog Return # … を開けません / … は壊れています（… バイト目）
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" f e # 保存して終了
d=$(e2e_file_dialog)
e2e_keys "$d" Escape
e2e_wait_gone "$d"
e2e_expect "still running after the cancelled save" e2e_running
e2e_menu "$w" f x
e2e_exit
e2e_expect "the damaged book was not written" cmp -s "$book" "$E2E_WORK/zeroed.dfm"
if e2e_cli check Data1.dfm >"$E2E_WORK/check.txt" 2>&1; then
    e2e_fail "check passed a damaged book: $(cat "$E2E_WORK/check.txt")"
fi
e2e_expect "check names the damage" grep -q 'Data1.dfm は壊れています（' "$E2E_WORK/check.txt"
