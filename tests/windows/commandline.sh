#!/usr/bin/env bash
# The command line's options under Wine, reaching the copy that runs in the
# tray through its hidden window: --add from standard input, --show and
# --hide, --toggle twice, and --quit, which ends that copy with 0.
# Usage: commandline.sh PROGRAM.exe, with DISPLAY and WINEPREFIX set.
set -euo pipefail
program=$1

test_name=commandline
. "$(dirname "$0")/checks.sh"
no_visible_window() {
    ! visible_window "$1" >/dev/null
}

start_in_tray

day=$(date +%-m/%-d/%Y)
printf 'line\n\nnot read\n' | timeout 30 wine "$program" --add Zed ||
    fail "--add ended with $?"
made=" \r\n[Zed] $day\r\nline\r\n"
file_is "$made" || fail "the card file after --add: $(od -c "$cards")"

words=$(printf '\n' | timeout 30 wine "$program" --add Zed 2>&1) &&
    fail "--add without lines ended with 0"
[[ "$words" == *"No data entered!!!"* ]] || fail "--add without lines said: $words"
file_is "$made" || fail "a refused --add changed the card file: $(od -c "$cards")"

timeout 30 wine "$program" --show || fail "--show ended with $?"
window=$(eventually visible_window "^$caption\$") || fail "--show showed no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH x $HEIGHT" = "620 x 309" ] || fail "the window is $WIDTH x $HEIGHT"

timeout 30 wine "$program" --hide || fail "--hide ended with $?"
eventually no_visible_window "^$caption\$" || fail "--hide left the window shown"
timeout 30 wine "$program" --show || fail "--show ended with $?"
eventually visible_window "^$caption\$" >/dev/null || fail "--show after --hide showed no window"
# The shown window is the active one, so one key hides it and brings it back.
timeout 30 wine "$program" --toggle || fail "--toggle ended with $?"
eventually no_visible_window "^$caption\$" || fail "--toggle left the active window shown"
timeout 30 wine "$program" --toggle || fail "--toggle ended with $?"
eventually visible_window "^$caption\$" >/dev/null || fail "--toggle showed no hidden window"

timeout 30 wine "$program" --quit || fail "--quit ended with $?"
status=0
timeout 30 tail --pid="$first" -f /dev/null || fail "--quit did not end the running copy"
wait "$first" || status=$?
first=
[ "$status" -eq 0 ] || fail "--quit ended the running copy with $status"
file_is "$made" || fail "the card file after --quit: $(od -c "$cards")"
echo "commandline: passed"
