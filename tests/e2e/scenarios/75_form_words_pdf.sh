# The PDF of a 2026 loss year carries the form's own words and marks, checked by pdftotext
# -bbox: the cost lines' captions, the schedule's caption, page 2's ⑥ to ⑪ and うち軽減税率対象,
# 「(金融機関を除く)」 on the green title band of 利子割引料の内訳, negative figures with △, and
# no 提出日 until the filer enters one (none is the day of printing).
command -v pdftotext >/dev/null || { e2e_log "pdftotext is not installed: skipped"; exit 0; }
e2e_book --year 2026 現金 元入金 500000 01/05 開業 現金 商品の売上 300000 03/10 売上 \
    地代家賃 現金 400000 04/01 家賃
e2e_cli pdf Data1.dfm "$E2E_WORK/form.pdf" 2>"$E2E_WORK/warnings.txt"
pdftotext -bbox -enc UTF-8 "$E2E_WORK/form.pdf" "$E2E_WORK/words.html"
# Line by line as laid out (a caption wrapped in its box goes on over the next line).
pdftotext -enc UTF-8 "$E2E_WORK/form.pdf" - | sed 's/ //g; s/　//g' >"$E2E_WORK/text.txt"
for words in "期首商品(製品)棚卸高" "仕入金額(製品製" "期末商品(製品)棚卸高" "(繰延資産を含む)" \
    "税理士・弁護士等の報酬・料金の内訳" "うち軽減税率対" "⑦青色申告特別控除前の所得金額" \
    "65万円又は55万円の青色申告特別控除を受ける場合" "上記以外の場合" "⑪青色申告特別控除額" \
    "△100,000"; do
    e2e_expect "the PDF says $words" grep -qaF -- "$words" "$E2E_WORK/text.txt"
done
e2e_expect "a negative figure keeps no minus sign" bash -c "! grep -qaE -- '-[0-9]{3}' '$E2E_WORK/text.txt'"
# The one date is the balance sheet's 12月31日現在.
e2e_expect "no 提出日 is printed" bash -c "[ \$(grep -aoE '(令和|平成)[0-9]+年[0-9]+月[0-9]+日' '$E2E_WORK/text.txt' | grep -vc '12月31日') -eq 0 ]"
# The y range of the first word that is exactly $1.
box() {
    awk -v w="$1" 'index($0, ">" w "</word>") {
        match($0, /yMin="[0-9.]+"/); y0 = substr($0, RSTART + 6, RLENGTH - 7)
        match($0, /yMax="[0-9.]+"/); y1 = substr($0, RSTART + 6, RLENGTH - 7)
        print y0, y1; exit }' "$E2E_WORK/words.html"
}
read -r t0 t1 <<<"$(box "利子割引料の内訳")"
read -r n0 n1 <<<"$(box "(金融機関を除く)")"
e2e_log "title band text $t0-$t1, note $n0-$n1"
e2e_expect "「(金融機関を除く)」 lies on the title's band" \
    awk -v a="$t0" -v b="$t1" -v c="$n0" -v d="$n1" 'BEGIN { exit !(c < b && d > a) }'
