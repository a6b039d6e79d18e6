# A bank statement through ファイル → 明細の取り込み: the first row without a subject gets one
# typed in, that choice becomes a rule which the other row of the same description takes, and
# 取り込む stores both (the row left without a subject is not stored); 保存して終了 writes the
# book, and the command line finds the statement's rows in it.
e2e_book
cat >"$E2E_DIR/bank.csv" <<'CSV'
みなみ銀行 入出金明細
日付,摘要,お引出し,お預入れ,差引残高
1998/04/02,ｺﾝﾋﾞﾆ ﾐﾅﾐ,540,,"-540"
1998/04/09,ｺﾝﾋﾞﾆ ﾐﾅﾐ,540,,"-1,080"
1998/04/10,ｶ)ｻﾝﾌﾟﾙ,,"50,000","48,920"
CSV
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" f m # 明細の取り込み
f=$(e2e_file_dialog)
e2e_keys "$f" ctrl+a
e2e_type "$f" "$E2E_DIR/bank.csv"
e2e_keys "$f" Return
e2e_wait_gone "$f"
i=$(e2e_wait_dialog '^明細の取り込み$')

# The caret waits in the subject field of the first row without one.
e2e_type "$i" "消耗品費"
e2e_keys "$i" Return alt+r # 行に設定, then 規則にする
e2e_keys "$i" alt+i        # 取り込む
e2e_dialog Return
e2e_said "2 件を伝票にしました（取り込み 1）．科目のない 1 件は取り込んでいません"
e2e_keys "$i" alt+c
e2e_wait_gone "$i"
e2e_menu "$w" f e # 保存して終了
e2e_exit

e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
row() { awk -F'\t' -v n="$1" '$2 == n { print $5 "|" $6 "|" $7 }' "$E2E_WORK/balance.tsv"; }
e2e_expect "消耗品費 debited 1,080 [$(row 消耗品費)]" [ "$(row 消耗品費)" = "1,080|0|1,080" ]
e2e_expect "普通預金 credited 1,080 [$(row 普通預金)]" [ "$(row 普通預金)" = "0|1,080|-1,080" ]
# The same statement again on the command line: the stored rows are duplicates, the rule is the
# book's, and the row without a subject still has none.
rc=0
e2e_cli import Data1.dfm bank.csv --account 普通預金 --dry-run >"$E2E_WORK/again.txt" 2>&1 || rc=$?
e2e_expect "exit 1 for the row without a subject [$rc]" [ "$rc" = 1 ]
e2e_expect "the stored rows are duplicates" grep -q '^3	1998/04/02	-540	duplicate	消耗品費' "$E2E_WORK/again.txt"
e2e_expect "the rule gives the second its subject" grep -q '^4	1998/04/09	-540	duplicate	消耗品費' "$E2E_WORK/again.txt"
e2e_expect "the third still has none" grep -q '^5	1998/04/10	50,000	no rule' "$E2E_WORK/again.txt"
e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
e2e_expect "the slips carry the import number" [ "$(grep -c '^ *ImportNo = 1$' "$E2E_WORK/book.txt")" = 2 ]
