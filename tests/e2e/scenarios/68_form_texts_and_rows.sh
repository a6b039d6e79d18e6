# The filer's own texts and rows, typed in the settlement window: an address into the header
# block and a rent row through 入力 → 地代家賃の内訳, saved with the book; the command line's
# statements and PDF show them, and page 2 of the PDF holds the monthly table.
e2e_book 現金 商品の売上 500000 03/05 売上A 地代家賃 現金 960000 12/25 家賃
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_shot settle
e2e_click "$s" 90 78 # the 住所 box of the header block
e2e_type "$s" "横浜市中区本町1-2"
e2e_menu "$s" i r # 入力(&I) → 地代家賃の内訳(&R)...
d=$(e2e_wait_dialog '地代家賃の内訳')
e2e_type "$d" "大家不動産"
e2e_keys "$d" Tab
e2e_type "$d" "店舗"
e2e_keys "$d" Tab
e2e_type "$d" "960000"
e2e_keys "$d" Tab
e2e_type "$d" "960000"
e2e_keys "$d" Tab alt+o
e2e_wait_gone "$d"
e2e_shot typed
e2e_menu "$w" f s # 上書き保存(&S)
e2e_menu "$w" f x # 終了
e2e_exit

e2e_cli statements Data1.dfm >"$E2E_WORK/statements.txt" 2>"$E2E_WORK/statements.err"
for text in "横浜市中区本町1-2" "地代家賃の内訳" "大家不動産" "店舗" "月別売上(収入)金額及び仕入金額"; do
    e2e_expect "statements show [$text]" grep -qF "$text" "$E2E_WORK/statements.txt"
done
e2e_expect "March's sales are on the monthly table" \
    grep -qE '^ +3月 +500,000 +0$' "$E2E_WORK/statements.txt"
e2e_expect "the rent agrees with line 23: no warning" \
    sh -c "! grep -q 地代家賃 \"$E2E_WORK/statements.err\""
e2e_cli pdf Data1.dfm "$E2E_DIR/form.pdf"
pdftotext -f 1 -l 1 -raw -enc UTF-8 "$E2E_DIR/form.pdf" - | tr -d ' \n' >"$E2E_WORK/page1.txt"
pdftotext -f 2 -l 2 -raw -enc UTF-8 "$E2E_DIR/form.pdf" - | tr -d ' \n' >"$E2E_WORK/page2.txt"
pdftotext -f 3 -l 3 -raw -enc UTF-8 "$E2E_DIR/form.pdf" - | tr -d ' \n' >"$E2E_WORK/page3.txt"
e2e_expect "the PDF's header holds the typed address" grep -qF "横浜市中区本町1-2" "$E2E_WORK/page1.txt"
e2e_expect "the PDF shows no sample identity" sh -c "! grep -qF 見本 \"$E2E_WORK/page1.txt\""
for text in "月別売上(収入)金額及び仕入金額" "500,000" "給料賃金の内訳" "貸倒引当金繰入額の計算" \
    "青色申告特別控除額の計算"; do
    e2e_expect "page 2 of the PDF shows [$text]" grep -qF "$text" "$E2E_WORK/page2.txt"
done
e2e_expect "page 3 of the PDF holds the rent row" grep -qF "大家不動産店舗960,000960,000" \
    "$E2E_WORK/page3.txt"
