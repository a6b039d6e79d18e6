# The year's end of a book named after its year, honyaku2026.dfm in a folder of its own, from the
# keyboard: Enter in the settlement header's one-line boxes moves on to the next box (業種名, 屋号,
# 加入団体名 one line each); the PDF's save dialog offers honyaku2026.pdf beside the book; the
# carry offers honyaku2027.dfm, and opening it asks nothing more of the book just saved. Once the
# open book is changed, the carry's open asks whether to save it.
e2e_book --year 2026 現金 元入金 500000 01/05 開業 普通預金 商品の売上 300000 03/10 翻訳料 \
    通信費 現金 20000 04/01 電話
books=$E2E_WORK/books
mkdir -p "$books"
cp "$E2E_DIR/Data1.dfm" "$books/honyaku2026.dfm"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" f o # 開く
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$books/honyaku2026.dfm"
e2e_keys "$d" Return
e2e_wait_gone "$d"
w=$(e2e_window "^Zanflor 総勘定元帳 $books/honyaku2026.dfm\$")

e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_click "$s" 130 146 # the 業種名 box
e2e_type "$s" "翻訳業"
e2e_keys "$s" Return
e2e_type "$s" "ことば工房"
e2e_keys "$s" Return
e2e_type "$s" "翻訳者協会"
file_menu() { # the settlement window's ファイル (no access key), then KEYS in it
    e2e_click "$s" 30 10
    e2e_until "the ファイル menu opens" _e2e_popup_shown
    xdotool key --clearmodifiers --delay 60 "$@"
}
file_menu Down Down Down Return # 印刷, 印刷プレビュー, PDFに保存...
d=$(e2e_file_dialog)
e2e_keys "$d" Return # the name offered
e2e_wait_gone "$d"
e2e_until "the PDF is written beside the book" \
    bash -c "tail -c 8 '$books/honyaku2026.pdf' 2>/dev/null | grep -q '%%EOF'"
e2e_menu "$w" f s # 上書き保存(&S)

e2e_popup "$w" alt+f Down Down Down Down Return # 次年度への繰越作業...
d=$(e2e_file_dialog)
e2e_keys "$d" Return # the name offered
e2e_wait_gone "$d"
e2e_dialog alt+y # ... に2027年の帳簿を作りました．開きますか？
found() { [ -n "$(_e2e_find "^Zanflor 総勘定元帳 $books/honyaku2027.dfm\$" NORMAL)" ]; }
e2e_until_quiet "the next year opens without a question about the saved book" found
w=$(e2e_window "^Zanflor 総勘定元帳 $books/honyaku2027.dfm\$")

e2e_click "$s" 320 146 # 屋号 of the open book, 2027's
e2e_keys "$s" End
e2e_type "$s" "2"
e2e_popup "$w" alt+f Down Down Down Down Return
d=$(e2e_file_dialog)
e2e_keys "$d" Return # honyaku2028.dfm
e2e_wait_gone "$d"
e2e_dialog alt+y # 開きますか？
d=$(e2e_message)
e2e_said "データを保存しますか？"
e2e_keys "$d" alt+y
e2e_wait_gone "$d"
w=$(e2e_window "^Zanflor 総勘定元帳 $books/honyaku2028.dfm\$")
e2e_menu "$w" f x
e2e_exit

filer() { e2e_cli dump "$1" | sed -n "s/^ *Filer\.$2 = //p"; }
e2e_expect "業種名 holds one line [$(filer "$books/honyaku2026.dfm" Trade)]" \
    [ "$(filer "$books/honyaku2026.dfm" Trade)" = "'翻訳業'" ]
e2e_expect "屋号 the next [$(filer "$books/honyaku2026.dfm" TradeName)]" \
    [ "$(filer "$books/honyaku2026.dfm" TradeName)" = "'ことば工房'" ]
e2e_expect "加入団体名 the third [$(filer "$books/honyaku2026.dfm" Association)]" \
    [ "$(filer "$books/honyaku2026.dfm" Association)" = "'翻訳者協会'" ]
pdftotext -f 1 -l 1 -raw -enc UTF-8 "$books/honyaku2026.pdf" - | tr -d ' \n' >"$E2E_WORK/page1.txt"
e2e_expect "the PDF's header holds 屋号" grep -qF "ことば工房" "$E2E_WORK/page1.txt"
e2e_expect "no PDF in the program's working folder" [ ! -e "$E2E_DIR/決算書.pdf" ]
e2e_cli check "$books/honyaku2027.dfm" >"$E2E_WORK/check.txt"
e2e_expect "the carried book is of 2027" grep -q '^year 2027,' "$E2E_WORK/check.txt"
e2e_expect "the changed 2027 book was saved before 2028 opened [$(filer "$books/honyaku2027.dfm" TradeName)]" \
    [ "$(filer "$books/honyaku2027.dfm" TradeName)" = "'ことば工房2'" ]
e2e_expect "2028 is written" [ -s "$books/honyaku2028.dfm" ]
