# The slip editor's traps, from the keyboard: subjects completed from part of a name or a code,
# an amount in full-width figures, Tab through the grid's fields; End a second time on the slip just
# stored asks first and Enter (いいえ) stores nothing; a date of another year is refused; a slip
# of three full lines comes back in three lines, so that changing line 2's amount changes both of
# its notes; in code input a slip called back shows codes and is stored again unchanged.
e2e_book
e2e_start
w=$(e2e_window '^Zanflor 総勘定元帳')
e2e_menu "$w" v d # 伝票画面を表示
s=$(e2e_window '^振替伝票の新規入力$')

e2e_type "$s" "4/1"
e2e_keys "$s" Return
e2e_type "$s" "taxi"
e2e_keys "$s" Return
e2e_type "$s" "旅費交" # line 1's debit: the completion list opens
e2e_until "the completion list shows" _e2e_popup_shown
xdotool key --delay 60 Down Return # into the list, then Enter takes 旅費交通費 and moves on
e2e_type "$s" "１，５００"
e2e_keys "$s" Tab # to the credit field, not to the buttons
pick() { # types part of a name or code, takes the first subject of the list and moves on
    e2e_type "$s" "$1"
    e2e_until "the completion list shows for $1" _e2e_popup_shown
    xdotool key --delay 60 Down Tab
}
pick 101 # 現金
e2e_keys "$s" End # End stores slip 1

# The same slip again: asked, and Enter (いいえ) stores nothing.
e2e_keys "$s" End
e2e_dialog Return

# A year of the user's own outside the book's 1998: refused with a message.
e2e_keys "$s" Up Up Up # line 1's debit, the summary, the date
e2e_keys "$s" ctrl+a
e2e_type "$s" "1999/4/2"
e2e_keys "$s" End
e2e_dialog Return
e2e_keys "$s" ctrl+a
e2e_type "$s" "4/2"
e2e_keys "$s" End # slip 2: another date, no question

# Slip 3: three lines, each with a debit and a credit subject (six notes).
e2e_keys "$s" Down Down Tab Tab # the summary, line 1's amount, its credit, line 2's debit
pick 406 # 通信費
e2e_type "$s" "800"
e2e_keys "$s" Tab
pick 104 # 普通預金
pick 411 # 消耗品費
e2e_type "$s" "300"
e2e_keys "$s" Tab
pick 102 # 当座預金
e2e_keys "$s" End

# Called back by its number, line 2's amount changed: the pair stays balanced.
e2e_click "$s" 235 20 # the slip number, then 番号で呼び出し
e2e_keys "$s" ctrl+a
e2e_type "$s" "3"
e2e_click "$s" 330 20
e2e_window '^入力済みの振替伝票を編集$' >/dev/null
e2e_keys "$s" Down Down Down # the summary, line 1's amount, line 2's amount
e2e_keys "$s" ctrl+a
e2e_type "$s" "900"
e2e_keys "$s" End
e2e_window '^振替伝票の新規入力$' >/dev/null # saved

# In code input a called slip shows codes, so End stores it unchanged.
e2e_click "$s" 406 20 # 科目コード入力
e2e_click "$s" 235 20
e2e_keys "$s" ctrl+a
e2e_type "$s" "1"
e2e_click "$s" 330 20
e2e_window '^入力済みの振替伝票を編集$' >/dev/null
e2e_keys "$s" End
e2e_window '^振替伝票の新規入力$' >/dev/null # saved, no message

e2e_menu "$w" f e # 保存して終了
e2e_exit
e2e_cli balance Data1.dfm --tsv >"$E2E_WORK/balance.tsv"
row() { awk -F'\t' -v n="$1" '$2 == n { print $5 "|" $6 }' "$E2E_WORK/balance.tsv"; }
e2e_expect "旅費交通費 debited by three slips [$(row 旅費交通費)]" [ "$(row 旅費交通費)" = "4,500|0" ]
e2e_expect "現金 credited by them [$(row 現金)]" [ "$(row 現金)" = "0|4,500" ]
e2e_expect "通信費 debited the changed amount [$(row 通信費)]" [ "$(row 通信費)" = "900|0" ]
e2e_expect "普通預金 credited it too [$(row 普通預金)]" [ "$(row 普通預金)" = "0|900" ]
e2e_expect "消耗品費 line 3 [$(row 消耗品費)]" [ "$(row 消耗品費)" = "300|0" ]
e2e_expect "当座預金 line 3 [$(row 当座預金)]" [ "$(row 当座預金)" = "0|300" ]
e2e_cli dump ZanflorFm.df1 >"$E2E_WORK/states.txt"
e2e_expect "the editor was left in code input, line 1 holding codes" \
    [ "$(grep -A1 -E 'object (ByCodeChk|Edit00|Edit20):' "$E2E_WORK/states.txt" |
        grep -cE "Checked = True|Text = '405'|Text = '101'")" -eq 3 ]
e2e_cli dump Data1.dfm >"$E2E_WORK/book.txt"
e2e_expect "three slips" grep -qE '^ *LastSlipNo = 3$' "$E2E_WORK/book.txt"
dates=$(awk '$1 == "Date" { printf "%s ", $3 }' "$E2E_WORK/book.txt")
e2e_expect "1 April, then 2 April twice, nothing in 1999 [$dates]" [ "$dates" = "35886 35887 35887 " ]
