# 伝票の検索 (Ctrl+F) finds the slip of partner アオイ with a line of 99,340 yen and opens it; the
# 総勘定元帳 window (帳簿 menu) opens the same slip from its 普通預金 line, the partner is changed
# there and saved; the book then has the new partner on slip 12. The window's PDF carries the
# title, the year and the filer's name.
cp "$E2E_DATA/cli/books.dfm" "$E2E_DIR/Data1.dfm"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_keys "$w" ctrl+f
f=$(e2e_window '^伝票の検索$')
e2e_keys "$f" Tab Tab # 日付 from, to, then the amount
e2e_type "$f" "99340"
e2e_keys "$f" Tab
e2e_type "$f" "99,340"
e2e_keys "$f" Tab
e2e_type "$f" "アオイ"
e2e_keys "$f" Return  # the search; its first result has the focus
e2e_keys "$f" Return  # opens it
s=$(e2e_window '^入力済みの振替伝票を編集$')
e2e_keys "$s" Escape
e2e_menu "$w" b l # 帳簿 → 総勘定元帳, every subject
b=$(e2e_window '^総勘定元帳　1998年度')
e2e_menu "$b" f d # PDFに保存
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/ledger.pdf"
e2e_keys "$d" Return
e2e_wait_gone "$d"
deadline=$(($(date +%s) + E2E_TIMEOUT))
until tail -c 8 "$E2E_DIR/ledger.pdf" 2>/dev/null | grep -q '%%EOF'; do
    [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no PDF was written"
    sleep 0.1
done
pdftotext -raw -enc UTF-8 "$E2E_DIR/ledger.pdf" - | tr -d ' \n' | sed 's/　//g' >"$E2E_WORK/pdf.txt"
for text in "総勘定元帳" "1998年度" "山田太郎" "普通預金" "前期繰越" "入金（振込手数料差引）"; do
    e2e_expect "the PDF shows [$text]" grep -qF "$text" "$E2E_WORK/pdf.txt"
done
e2e_click "$b" 300 150
e2e_keys "$b" ctrl+Home
for _ in $(seq 23); do e2e_keys "$b" Down; done # 現金's 16 rows, then 普通預金's 3/25 entry
e2e_keys "$b" Return
s=$(e2e_window '^入力済みの振替伝票を編集$')
e2e_keys "$s" alt+t # to the partner
e2e_keys "$s" ctrl+a
e2e_type "$s" "Aoi Trading"
e2e_keys "$s" End
e2e_window '^振替伝票の新規入力$' >/dev/null # saved: on to a new slip
e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli search Data1.dfm --partner "Aoi Trading" --tsv >"$E2E_WORK/found.tsv"
e2e_expect "slip 12 has the new partner: $(cat "$E2E_WORK/found.tsv")" \
    grep -qP '^1998/03/25\t12\t' "$E2E_WORK/found.tsv"
e2e_expect "one slip has it" [ "$(wc -l <"$E2E_WORK/found.tsv")" = 2 ]
e2e_cli ledger Data1.dfm --subject 普通預金 --tsv >"$E2E_WORK/ledger.tsv"
e2e_expect "the ledger line shows it" grep -qP '\t12\t売掛金\t.*\tAoi Trading\t99340\t' \
    "$E2E_WORK/ledger.tsv"
