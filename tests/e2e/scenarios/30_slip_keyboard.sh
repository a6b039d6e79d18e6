# A slip typed in the slip editor: 表示 → 伝票画面を表示, date and summary, three lines moved
# through with Enter and the arrow keys, a "-" remainder, End from inside a field saves it and
# starts the next slip; 保存して終了 writes the book.
e2e_book
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v d # 伝票画面を表示
s=$(e2e_window '^振替伝票の新規入力$')

e2e_type "$s" "4/1"
e2e_keys "$s" Return
e2e_type "$s" "売上代金の入金"
e2e_keys "$s" Return
e2e_type "$s" "現金" # line 1: 現金 1,500 on the debit side
e2e_keys "$s" Return
e2e_type "$s" "1,500"
e2e_keys "$s" Return Down Left # line 2's amount, from its credit field
e2e_type "$s" "1,000"
e2e_keys "$s" Right
e2e_type "$s" "商品の売上"
e2e_keys "$s" Down Left # line 3: the remainder goes to 売掛金
e2e_type "$s" "-"
e2e_keys "$s" Right
e2e_type "$s" "売掛金"
e2e_keys "$s" Left End # End with the caret inside the field

# Saved: the editor stays open for the next slip with the texts kept.
e2e_expect "the editor is still in new-slip mode" \
    [ "$(xdotool getwindowname "$s")" = "振替伝票の新規入力" ]
e2e_menu "$w" f e # 保存して終了
e2e_exit

e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
row() { awk -F'\t' -v n="$1" '$2 == n { print $5 "|" $6 "|" $7 }' "$E2E_WORK/balance.tsv"; }
e2e_expect "現金 debited 1,500 [$(row 現金)]" [ "$(row 現金)" = "1,500|0|1,500" ]
e2e_expect "商品の売上 credited 1,000 [$(row 商品の売上)]" [ "$(row 商品の売上)" = "0|1,000|1,000" ]
e2e_expect "売掛金 credited the remainder 500 [$(row 売掛金)]" [ "$(row 売掛金)" = "0|500|-500" ]
e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
e2e_expect "one slip, number 1" grep -qE '^ *LastSlipNo = 1$' "$E2E_WORK/book.txt"
e2e_expect "the summary as typed" grep -qF "Summary = '売上代金の入金'" "$E2E_WORK/book.txt"
