# A year-end 家事按分 slip from the keyboard: 事業主貸 against 地代家賃 and 事業主貸 against 通信費
# is stored as one 事業主貸 note of the sum, and called back it shows that merged line; the same
# subject on both sides is refused with a message that says so.
e2e_book
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v d # 伝票画面を表示
s=$(e2e_window '^振替伝票の新規入力$')
pick() { # types a code, takes the first subject of the list and moves on
    e2e_type "$s" "$1"
    e2e_until "the completion list shows for $1" _e2e_popup_shown
    xdotool key --delay 60 Down Tab
}

e2e_type "$s" "12/31"
e2e_keys "$s" Return
e2e_type "$s" "kaji"
e2e_keys "$s" Return
pick 101 # 現金 against itself
e2e_type "$s" "100"
e2e_keys "$s" Tab
pick 101
e2e_keys "$s" End
d=$(e2e_message)
e2e_said "同一科目が借方と貸方の両方にあります"
e2e_keys "$d" Return
e2e_wait_gone "$d"

# The caret is in line 1's amount: the lines typed again.
e2e_keys "$s" shift+Tab ctrl+a # line 1's debit
pick 150 # 事業主貸
e2e_keys "$s" ctrl+a
e2e_type "$s" "3000"
e2e_keys "$s" Tab ctrl+a
pick 417 # 地代家賃, then line 2's debit
pick 150
e2e_type "$s" "500"
e2e_keys "$s" Tab
pick 406 # 通信費
e2e_keys "$s" End
e2e_window '^振替伝票の新規入力$' >/dev/null

# Called back by its number: one 事業主貸 line of 3,500, the two credits on lines of their own.
e2e_click "$s" 235 20 # the slip number, then 番号で呼び出し
e2e_keys "$s" ctrl+a
e2e_type "$s" "1"
e2e_click "$s" 330 20
e2e_window '^入力済みの振替伝票を編集$' >/dev/null
e2e_menu "$w" f e # 保存して終了: the editor's fields go into the window states too
e2e_exit

e2e_cli check Data1.dfm >"$E2E_WORK/check.txt"
e2e_expect "one slip of three notes [$(cat "$E2E_WORK/check.txt")]" \
    grep -qE ' 1 slips, 3 allot notes$' "$E2E_WORK/check.txt"
e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
row() { awk -F'\t' -v n="$1" '$2 == n { print $5 "|" $6 }' "$E2E_WORK/balance.tsv"; }
e2e_expect "事業主貸 debited the sum [$(row 事業主貸)]" [ "$(row 事業主貸)" = "3,500|0" ]
e2e_expect "地代家賃 credited [$(row 地代家賃)]" [ "$(row 地代家賃)" = "0|3,000" ]
e2e_expect "通信費 credited [$(row 通信費)]" [ "$(row 通信費)" = "0|500" ]
e2e_expect "現金 untouched [$(row 現金)]" [ "$(row 現金)" = "0|0" ]
e2e_cli dump ZanflorFm.df1 >"$E2E_WORK/states.txt"
field() { grep -A1 -E "object $1:" "$E2E_WORK/states.txt" | sed -n "s/^ *Text = '\(.*\)'$/\1/p"; }
shown="$(field Edit00)|$(field Edit10)|$(field Edit20)|$(field Edit11)|$(field Edit21)|$(field Edit12)|$(field Edit22)"
e2e_expect "the slip called back shows the merged line [$shown]" \
    [ "$shown" = "事業主貸|3,500||3,000|地代家賃|500|通信費" ]
