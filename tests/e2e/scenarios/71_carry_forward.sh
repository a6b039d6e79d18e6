# 次年度への繰越作業 from the keyboard: a kept year of 2026 carried into Data1-2027.dfm beside
# it, opened on a yes; its opening columns are the old closing ones figure by figure, 元入金
# taking in the income, 事業主借 and 事業主貸. A second carry onto the existing file asks first,
# and Enter (キャンセル) leaves it as it was.
e2e_book --year 2026 現金 元入金 500000 01/05 開業 普通預金 商品の売上 300000 03/10 売上 \
    通信費 現金 20000 04/01 電話 事業主貸 現金 50000 05/01 生活費 現金 事業主借 10000 06/01 立替
cp "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_popup "$w" alt+f Down Down Down Down Return # 次年度への繰越作業...
d=$(e2e_file_dialog)
e2e_keys "$d" Return # the name offered: Data1-2027.dfm in the book's folder
e2e_wait_gone "$d"
e2e_dialog alt+y # ... に2027年の帳簿を作りました．開きますか？ (the book is as saved: no more)
w=$(e2e_window "^Zanflor 総勘定元帳 $E2E_DIR/Data1-2027.dfm\$")
e2e_expect "the carried book is written" [ -s "$E2E_DIR/Data1-2027.dfm" ]
e2e_expect "the old book is as it was" cmp -s "$E2E_DIR/Data1.dfm" "$E2E_WORK/book.orig"

e2e_menu "$w" f o # 開く: back to 2026
d=$(e2e_file_dialog)
e2e_keys "$d" ctrl+a
e2e_type "$d" "$E2E_DIR/Data1.dfm"
e2e_keys "$d" Return
e2e_wait_gone "$d"
w=$(e2e_window "^Zanflor 総勘定元帳 $E2E_DIR/Data1.dfm\$")
cp "$E2E_DIR/Data1-2027.dfm" "$E2E_WORK/next.orig"
e2e_popup "$w" alt+f Down Down Down Down Return
d=$(e2e_file_dialog)
e2e_keys "$d" Return
e2e_wait_gone "$d"
e2e_dialog Return # ... は既に存在します．上書きしますか？ : キャンセル
e2e_expect "the existing next year is as it was" cmp -s "$E2E_DIR/Data1-2027.dfm" "$E2E_WORK/next.orig"
e2e_menu "$w" f x
e2e_exit

e2e_cli check Data1-2027.dfm >"$E2E_WORK/check.txt"
e2e_expect "a book of 2027 without slips" \
    grep -qx 'year 2027, 64 subjects, 0 slips, 0 allot notes' "$E2E_WORK/check.txt"
# The balance sheet's rows: name, opening, closing (commas dropped).
rows() {
    e2e_cli statements "$1" | sed -n '/^貸借対照表/,/^減価償却費の計算/p' |
        awk '$1 ~ /^[0-9]+$/ && NF == 4 { gsub(",", "", $3); gsub(",", "", $4); print $2, $3, $4 }'
}
rows Data1.dfm >"$E2E_WORK/old.txt"
rows Data1-2027.dfm >"$E2E_WORK/new.txt"
e2e_expect "the rows of both balance sheets" \
    [ "$(wc -l <"$E2E_WORK/old.txt")" -eq 27 -a "$(wc -l <"$E2E_WORK/new.txt")" -eq 27 ]
# 所得 280,000: 元入金 500,000 + 280,000 + 10,000 - 50,000.
e2e_expect "opening columns are the closing ones, figure by figure" \
    awk 'NR == FNR { closing[$1] = $3; next }
         { want = closing[$1]
           if ($1 == "事業主貸" || $1 == "事業主借") want = 0
           if ($1 == "元入金") want = 740000
           if ($2 != want) { print $1, $2, want; bad = 1 } }
         END { exit bad }' "$E2E_WORK/old.txt" "$E2E_WORK/new.txt"
e2e_expect "the old 元入金 opens at 0 and closes at 500,000" grep -qx '元入金 0 500000' "$E2E_WORK/old.txt"
