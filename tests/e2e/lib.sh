# Helpers for the window scenarios: the built program in a scratch folder under its own Xvfb.
#
# A scenario is a file scenarios/NN_name.sh, registered with CTest as e2e_NN_name and run by
# run.sh with this file sourced and `set -euo pipefail` on. It starts with its own X server
# running, the programs zanflor and zanflor-cli in a folder of their own ($E2E_BIN) and a fresh
# data folder $E2E_DIR (XDG_DATA_HOME=$E2E_DATA_HOME, so $E2E_DIR is its Zanflor/), where the
# program keeps its book, settings and window-state files. Windows are found by title (a grep -E pattern,
# case-insensitive) among those shown by the copy $E2E_PID.
#   e2e_book [DEBIT CREDIT YEN MM/DD SUMMARY]...  writes $E2E_DIR/Data1.dfm: default chart + slips
#   e2e_start [ARGS...]       starts zanflor (pid in E2E_PID; call again for a second copy)
#   w=$(e2e_window REGEX)     waits for a window whose title matches, prints its id
#   e2e_dialog KEYS...        waits for the next message box (title "Zanflor"), answers it with
#                             KEYS (xdotool names: alt+y, alt+n, Return, Escape), waits until gone
#   e2e_new_book KEYS...      waits for the question of a new book's year and chart (新規作成), answers
#                             it with KEYS (Return: the year offered first, the standard chart)
#   w=$(e2e_message)          waits for the next message box and prints its id, unanswered
#   e2e_said TEXT             passes when a message box shown since the last e2e_said (or the
#                             start) said TEXT, a fixed string of one line (the program appends
#                             each box's text to $E2E_WORK/dialogs.txt)
#   w=$(e2e_file_dialog)      waits for the next file dialog
#   w=$(e2e_wait_dialog REGEX)  waits for the next dialog window whose title matches
#   e2e_menu W f x            main menu by its Alt letter, then the item by its letter
#   e2e_popup W OPEN KEYS...  a popup opened by key OPEN (Menu, shift+F10), then KEYS in it
#   e2e_keys W KEYS... / e2e_type W TEXT / e2e_click W X Y    input to window W (focused first)
#   e2e_drag W X,Y X,Y...     button 1 pressed at the first point of window W ("" for the screen),
#                             moved through the others and released at the last
#   e2e_close W               the close box of window W (WM_DELETE_WINDOW)
#   e2e_pixel X Y             prints "R G B" of the screen at X,Y (e.g. a selected row's colour)
#   e2e_dark_pixels X Y W H   prints how many pixels of that screen rectangle are dark (text)
#   e2e_until DESCRIPTION COMMAND...      e2e_expect that waits for COMMAND to pass (repaints)
#   s=$(e2e_picture W)        a checksum of what window W shows; e2e_changed W S passes once
#                             it shows something else
#   e2e_until_quiet DESCRIPTION COMMAND...  e2e_until that fails as soon as a dialog shows
#   e2e_wait_gone W           e2e_exit [RC]: waits for E2E_PID to end, failing if a dialog shows
#   e2e_cli ARGS...           zanflor-cli in $E2E_DIR
#   e2e_shot NAME             a screenshot of the screen (NAME.png) and of each window of the
#                             program (NAME_<window id>.png)
#   e2e_expect DESCRIPTION COMMAND...     fails the scenario with DESCRIPTION unless COMMAND passes
# There is no window manager: windows have no frames, the explorer opens at 0,0, and input goes
# to the window given the focus. Call e2e_start and e2e_exit directly, never inside $(...).
# Every wait gives up after E2E_TIMEOUT seconds (default 60). A failure names the scenario and
# keeps its folder (program folder, logs, screenshots) under $E2E_OUT/<scenario>; E2E_KEEP=1
# keeps it after a pass too.

E2E_TIMEOUT=${E2E_TIMEOUT:-60}
# The programs' today (the one clock seam): a pin of the caller's kept, else a fixed day, so that no
# scenario depends on the day it runs.
export ZANFLOR_TODAY=${ZANFLOR_TODAY:-2027-01-03}
E2E_PIDS=()
E2E_PID=
E2E_XVFB_PID=

e2e_fail() {
    echo "e2e_$E2E_NAME: FAILED: $*" >&2
    exit 1
}

e2e_log() {
    echo "[$(date +%T)] $*" >>"$E2E_WORK/steps.log"
}

e2e_begin() {
    local scenario=$1 tool
    E2E_NAME=$(basename "$scenario" .sh)
    : "${ZANFLOR_BIN:?}" "${ZANFLOR_CLI:?}" "${E2E_OUT:?}"
    for tool in Xvfb xdotool xprop xwininfo xwd; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is missing: run tools/setup.sh"
    done
    E2E_WORK=$E2E_OUT/$E2E_NAME
    # Each scenario its own data folder: ctest runs them side by side.
    E2E_DATA_HOME=$E2E_WORK/data
    E2E_DIR=$E2E_DATA_HOME/Zanflor
    E2E_BIN=$E2E_WORK/bin
    rm -rf "$E2E_WORK"
    mkdir -p "$E2E_DIR" "$E2E_BIN"
    : >"$E2E_WORK/seen"
    # A link where possible: the program's own folder is the folder of the path it was started
    # by, and one that holds nothing of the program's (files there would be offered a move).
    ln -f "$ZANFLOR_BIN" "$E2E_BIN/zanflor" 2>/dev/null || cp "$ZANFLOR_BIN" "$E2E_BIN/zanflor"
    cp "$ZANFLOR_CLI" "$E2E_BIN/zanflor-cli"
    # Its pdf command is the program beside it.
    if [ -x "$(dirname "$ZANFLOR_CLI")/zanflor-cli-pdf" ]; then
        cp "$(dirname "$ZANFLOR_CLI")/zanflor-cli-pdf" "$E2E_BIN/zanflor-cli-pdf"
    fi
    trap '_e2e_finish $?' EXIT
    trap 'exit 143' TERM INT
    _e2e_start_x
    e2e_log "begin $E2E_NAME on $DISPLAY"
}

e2e_end() {
    e2e_log "end"
}

# Xvfb picks a free display itself and writes its number once it accepts clients.
_e2e_start_x() {
    local numfile=$E2E_WORK/display deadline
    : >"$numfile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" \
        >"$E2E_WORK/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    until grep -q '^[0-9]' "$numfile"; do
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "Xvfb gave no display"
        sleep 0.05
    done
    export DISPLAY=:$(head -n1 "$numfile")
}

_e2e_finish() {
    local rc=$1 pid
    trap - EXIT
    if [ "$rc" -ne 0 ]; then
        e2e_shot failure 2>/dev/null || true
        _e2e_windows_report >"$E2E_WORK/windows.txt" 2>&1 || true
    fi
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    if [ "$rc" -eq 0 ]; then
        [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_WORK"
        echo "e2e_$E2E_NAME: passed"
    else
        echo "e2e_$E2E_NAME: FAILED (exit $rc); screenshots, logs and files kept in $E2E_WORK" >&2
        echo "--- last steps" >&2
        tail -n 15 "$E2E_WORK/steps.log" >&2 2>/dev/null || true
        echo "--- windows shown" >&2
        cat "$E2E_WORK/windows.txt" >&2 2>/dev/null || true
        echo "--- program output" >&2
        tail -n 40 "$E2E_WORK/zanflor.log" >&2 2>/dev/null || true
    fi
    exit "$rc"
}

_e2e_windows_report() {
    local w
    for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        echo "$w pid=$(xdotool getwindowpid "$w" 2>/dev/null) [$(xdotool getwindowname "$w")]" \
            "$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | sed 's/.*= //')"
    done
}

e2e_shot() {
    local out=$E2E_WORK/${1:-shot} w
    _e2e_xwd "$out" -root || return 1
    # The root's picture can miss windows mapped last (black there): each window of the program
    # is taken on its own too, as NAME_<window id>.
    if [ -n "$E2E_PID" ]; then
        for w in $(_e2e_find ''); do
            _e2e_xwd "${out}_$w" -id "$w" || true
        done
    fi
    e2e_log "screenshot ${1:-shot}"
}

_e2e_xwd() {
    local out=$1
    shift
    xwd "$@" -silent -out "$out.xwd" 2>/dev/null || return 1
    if command -v xwdtopnm >/dev/null && command -v pnmtopng >/dev/null &&
        xwdtopnm "$out.xwd" 2>/dev/null | pnmtopng >"$out.png" 2>/dev/null; then
        rm -f "$out.xwd"
    fi
}

# The data file of the program folder: the default chart and one slip per posting.
e2e_book() {
    "${ZANFLOR_BOOK:?}" "$E2E_DIR/Data1.dfm" "$@" || e2e_fail "cannot write the book"
}

e2e_start() {
    mkdir -p -m 700 "$E2E_WORK/runtime"
    (cd "$E2E_DIR" && exec env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
        ZANFLOR_DIALOG_LOG="$E2E_WORK/dialogs.txt" \
        XDG_DATA_HOME="$E2E_DATA_HOME" LANG="${E2E_LANG:-C.UTF-8}" TZ=UTC "$E2E_BIN/zanflor" "$@") \
        >>"$E2E_WORK/zanflor.log" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    e2e_log "started zanflor, pid $E2E_PID"
}

_e2e_ended_unasked() {
    local rc=0
    wait "$E2E_PID" || rc=$?
    e2e_fail "the program ended unexpectedly with exit code $rc"
}

e2e_running() {
    kill -0 "$E2E_PID" 2>/dev/null
}

e2e_cli() {
    (cd "$E2E_DIR" && LANG=C.UTF-8 TZ=UTC "$E2E_BIN/zanflor-cli" "$@")
}

e2e_expect() {
    local what=$1
    shift
    "$@" || e2e_fail "$what"
}

# Shown windows of the copy E2E_PID whose title matches $1 (and whose type includes $2).
_e2e_find() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$1" 2>/dev/null); do
        if [ -n "${2:-}" ]; then
            xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q "_NET_WM_WINDOW_TYPE_$2" ||
                continue
        fi
        echo "$w"
    done
}

_e2e_wait_for() { # regex type only-new description
    local regex=$1 type=$2 new=$3 what=$4 deadline w
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    while :; do
        for w in $(_e2e_find "$regex" "$type"); do
            if [ "$new" = 1 ]; then
                # Window ids are reused by the next copy of the program.
                grep -qx "$E2E_PID:$w" "$E2E_WORK/seen" && continue
                echo "$E2E_PID:$w" >>"$E2E_WORK/seen"
            fi
            e2e_log "window $w: $what [$(xdotool getwindowname "$w" 2>/dev/null)]"
            echo "$w"
            return 0
        done
        e2e_running || e2e_fail "the program ended (waiting for $what)"
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no $what within ${E2E_TIMEOUT}s"
        sleep 0.1
    done
}

e2e_window() {
    _e2e_wait_for "$1" NORMAL 0 "window /$1/"
}

# Message boxes and questions carry the application's name as their title.
e2e_dialog() {
    local w
    w=$(_e2e_wait_for '^Zanflor$' DIALOG 1 "message box")
    e2e_keys "$w" "$@"
    e2e_wait_gone "$w"
}

e2e_new_book() {
    local w
    w=$(e2e_wait_dialog '^新規作成$')
    e2e_keys "$w" "$@"
    e2e_wait_gone "$w"
}

e2e_message() {
    _e2e_wait_for '^Zanflor$' DIALOG 1 "message box"
}

e2e_said() {
    local log=$E2E_WORK/dialogs.txt seen=$E2E_WORK/dialogs.seen
    touch "$log" "$seen"
    if tail -n +"$(($(wc -l <"$seen") + 1))" "$log" | grep -qF -- "$1"; then
        cp "$log" "$seen"
        e2e_log "a message box said [$1]"
        return 0
    fi
    e2e_fail "no message box said [$1]; they said: [$(tail -n +"$(($(wc -l <"$seen") + 1))" "$log")]"
}

e2e_file_dialog() {
    _e2e_wait_for '' DIALOG 1 "file dialog"
}

e2e_wait_dialog() {
    _e2e_wait_for "$1" DIALOG 1 "dialog /$1/"
}

e2e_wait_gone() {
    local w=$1 deadline
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    while xwininfo -id "$w" 2>/dev/null | grep -q IsViewable; do
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "window $w still shown after ${E2E_TIMEOUT}s"
        sleep 0.1
    done
    e2e_log "window $w gone"
}

# Keyboard focus: there is no window manager, so the window is given the input focus directly.
_e2e_focus() {
    local w=$1 i
    for i in 1 2 3 4 5; do
        timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null && return 0
        e2e_running || _e2e_ended_unasked
        sleep 0.2
    done
    e2e_fail "cannot focus window $w"
}

e2e_keys() {
    local w=$1
    shift
    _e2e_focus "$w"
    e2e_log "keys to $w: $*"
    xdotool key --clearmodifiers --delay 60 "$@"
}

e2e_type() {
    "${ZANFLOR_X:?}" map "$2" || e2e_fail "cannot map the keys of [$2]"
    _e2e_focus "$1"
    e2e_log "type to $1: $2"
    xdotool type --clearmodifiers --delay 60 "$2"
}

e2e_click() {
    _e2e_focus "$1"
    e2e_log "click in $1 at $2,$3"
    # No --sync: it waits forever when the pointer is already there. The server keeps the order.
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# A menu is an override-redirect window of the program (its type hint is not reliable).
_e2e_popup_shown() {
    local w
    for w in $(_e2e_find ''); do
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

e2e_close() {
    e2e_log "close box of $1"
    "${ZANFLOR_X:?}" close "$1" || e2e_fail "cannot close window $1"
}

e2e_pixel() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pamcut -left "$1" -top "$2" -width 1 -height 1 |
        pnmtoplainpnm | tail -n +4 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}

# Opens a popup menu of window W with the key OPEN (Menu, shift+F10, alt+LETTER), waits until it
# shows, then sends the KEYS that choose its item: keys sent before it shows would go to the view
# beneath.
e2e_popup() {
    local w=$1 open=$2 deadline
    shift 2
    e2e_keys "$w" "$open"
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    until _e2e_popup_shown; do
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "no popup menu after $open"
        sleep 0.05
    done
    e2e_log "popup of $w by $open, keys $*"
    [ $# -eq 0 ] || xdotool key --clearmodifiers --delay 60 "$@"
}

e2e_dark_pixels() {
    # xwdtopnm writes 16-bit samples: brought to 8 bits for the limit below.
    xwd -root -silent | xwdtopnm 2>/dev/null | pamcut -left "$1" -top "$2" -width "$3" -height "$4" |
        pnmdepth 255 | pnmtoplainpnm | tail -n +4 |
        awk '{ for (i = 1; i + 2 <= NF; i += 3) if ($i + $(i + 1) + $(i + 2) < 384) n++ }
             END { print n + 0 }'
}

e2e_until() {
    local what=$1 deadline
    shift
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "$what (waited ${E2E_TIMEOUT}s)"
        sleep 0.1
    done
}

# The steps are paced: Qt starts a drag only after the pointer has moved on for a while.
e2e_drag() {
    local w=$1 from=$2 step
    local -a at=()
    shift 2
    if [ -n "$w" ]; then
        _e2e_focus "$w"
        at=(--window "$w")
    fi
    e2e_log "drag in ${w:-the screen} from $from through $*"
    xdotool mousemove --sync "${at[@]}" "${from%,*}" "${from#*,}" mousedown 1
    for step in "$@"; do
        xdotool mousemove --sync "${at[@]}" "${step%,*}" "${step#*,}"
        sleep 0.1
    done
    xdotool mouseup 1
}

e2e_picture() {
    xwd -id "$1" -silent 2>/dev/null | md5sum | cut -d' ' -f1
}

e2e_changed() {
    [ "$(e2e_picture "$1")" != "$2" ]
}

e2e_until_quiet() {
    local what=$1 deadline d
    shift
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    until "$@"; do
        d=$(_e2e_find '' DIALOG)
        [ -z "$d" ] || e2e_fail "a dialog [$(xdotool getwindowname $d | head -n1)] shown ($what)"
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "$what (waited ${E2E_TIMEOUT}s)"
        sleep 0.1
    done
}

e2e_menu() {
    e2e_popup "$1" "alt+$2" "$3"
}

# Waits for E2E_PID to end with exit code $1 (default 0). Any dialog shown meanwhile fails the
# scenario: an end that asks something is not the end that was asked for.
e2e_exit() {
    local expected=${1:-0} deadline rc=0 d
    deadline=$(($(date +%s) + E2E_TIMEOUT))
    while e2e_running; do
        d=$(_e2e_find '' DIALOG)
        [ -z "$d" ] || e2e_fail "a dialog [$(xdotool getwindowname $d | head -n1)] shown while ending"
        [ "$(date +%s)" -lt "$deadline" ] || e2e_fail "the program did not end within ${E2E_TIMEOUT}s"
        sleep 0.1
    done
    wait "$E2E_PID" || rc=$?
    e2e_log "pid $E2E_PID ended with $rc"
    [ "$rc" -eq "$expected" ] || e2e_fail "the program ended with exit code $rc, not $expected"
}
