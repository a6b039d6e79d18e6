# The 消費税 class of a line typed in the slip editor: F4 from the debit subject to its class
# field, the reduced rate typed there (completion offers it), End saves; the book keeps the class
# on that line only, and zanflor-cli vat counts it at 8 %.
e2e_book --year 2026 --vat 2:4:0:0
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v d # 伝票画面を表示
s=$(e2e_window '^振替伝票の新規入力$')

e2e_type "$s" "4/1"
e2e_keys "$s" Return
e2e_type "$s" "tea" # few characters the keyboard lacks: they are mapped one by one
e2e_keys "$s" Return
e2e_type "$s" "接待交際費"
e2e_keys "$s" F4 # to the debit side's class
e2e_type "$s" "課税仕入8%（軽減）"
e2e_keys "$s" Escape # the completion's list closed; the caret stays in the class field
e2e_keys "$s" Escape # back to the debit subject
e2e_keys "$s" Return
e2e_type "$s" "1,080"
e2e_keys "$s" Return
e2e_type "$s" "現金"
e2e_keys "$s" End
e2e_window '^振替伝票の新規入力$' >/dev/null
e2e_menu "$w" f e # 保存して終了
e2e_exit

e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
e2e_expect "the debit line keeps its class" \
    grep -qF "TaxClass = '課税仕入8%（軽減）'" "$E2E_WORK/book.txt"
e2e_expect "only that line has one" [ "$(grep -c 'TaxClass' "$E2E_WORK/book.txt")" = 1 ]
e2e_cli vat Data1.dfm --tsv >"$E2E_WORK/vat.tsv"
e2e_expect "本則: 1,080 of 8 % purchases, 62 of tax [$(grep '付表2-3	⑩' "$E2E_WORK/vat.tsv")]" \
    grep -qP '^付表2-3\t⑩\t[^\t]*\t62\t0\t62$' "$E2E_WORK/vat.tsv"
