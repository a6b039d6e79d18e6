# A subject of the user's own made with the tree's 子科目の作成 under 経費 goes on the first free
# row of lines ㉕–㉚ by itself, so its amount reaches the profit and loss statement. A book whose
# pages disagree (給料賃金 without its table, 貸倒引当金 above its limit) shows it in red in the
# settlement window, and `statements` and `pdf` warn on standard error; a book without
# 売上原価 gets neither statements nor a PDF.
e2e_book --year 2026 現金 商品の売上 900000 03/05 売上 給料賃金 現金 100000 04/25 給料 \
    売掛金 商品の売上 600000 06/30 掛売 貸倒引当金繰入 貸倒引当金 40000 12/31 繰入
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_click "$w" 40 58 # the tree's first node, 総勘定元帳
# 資産, 負債 and 資本 closed on the way down to 経費.
e2e_keys "$w" Home Down Left Down Left Down Left Down
e2e_popup "$w" shift+F10 Down Down Down Return # the tree's popup: 子科目の作成
d=$(_e2e_wait_for '作成する子科目の種類を選択' DIALOG 1 "child-kind dialog")
e2e_keys "$d" Return # the first kind
e2e_wait_gone "$d"
e2e_type "$w" "Training"
e2e_keys "$w" Return

e2e_menu "$w" v k # 決算書画面を表示(&K)
s=$(e2e_window '年分所得税青色申告決算書')
e2e_keys "$s" ctrl+Tab # 月別売上(収入)等 -2-: the wage and bad-debt warnings
red_pixels() { # red text below the pages, above the status line
    local geometry x y
    geometry=$(xdotool getwindowgeometry --shell "$s")
    eval "$geometry"
    xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
        pamcut -left "$X" -top $((Y + HEIGHT - 90)) -width "$WIDTH" -height 70 | pnmtoplainpnm |
        tail -n +4 | awk '{ for (i = 1; i <= NF; i++) v[n++] = $i }
            END { for (i = 0; i + 2 < n; i += 3) if (v[i] > 180 && v[i + 1] < 90 && v[i + 2] < 90) r++
                  print r + 0 }'
}
e2e_until "the page's warnings show in red" [ "$(red_pixels)" -gt 50 ]
e2e_shot warnings
e2e_menu "$w" f e # 保存して終了
e2e_exit

e2e_cli statements Data1.dfm --tsv >"$E2E_WORK/statements.tsv" 2>"$E2E_WORK/warnings.txt"
e2e_expect "the new subject stands on line 25" grep -qx 'pl	25	Training	0' "$E2E_WORK/statements.tsv"
e2e_expect "statements warns of the empty wage table" \
    grep -qF 'warning: 給料賃金の内訳が空です（損益計算書の 20 給料賃金 100,000 円）' \
    "$E2E_WORK/warnings.txt"
e2e_expect "statements warns of the bad-debt limit" \
    grep -qF 'warning: 貸倒引当金の繰入額 40,000 円が繰入限度額 33,000 円を超えています' \
    "$E2E_WORK/warnings.txt"
e2e_cli pdf Data1.dfm "$E2E_WORK/form.pdf" 2>"$E2E_WORK/pdf-warnings.txt"
e2e_expect "pdf warns the same" grep -qF '給料賃金の内訳が空です' "$E2E_WORK/pdf-warnings.txt"
e2e_expect "the PDF is written" [ -s "$E2E_WORK/form.pdf" ]
if command -v pdftotext >/dev/null; then
    pdftotext -enc UTF-8 "$E2E_WORK/form.pdf" "$E2E_WORK/form.txt"
    e2e_expect "the PDF carries the new subject" grep -q 'Training' "$E2E_WORK/form.txt"
    e2e_expect "the PDF carries no warning" \
        bash -c "! grep -qE '違います|超えています|空です' '$E2E_WORK/form.txt'"
fi
