#!/usr/bin/env bash
# The Windows program under Wine, end to end, docked in an XEmbed tray host:
# the icon docks, a click shows the 620 x 309 window, a card made and deleted
# through it lands in drive_c byte for byte, a second start ends while the
# first stays, and the icon menu's Close ends the program with 0.
# Usage: endtoend.sh PROGRAM.exe, with DISPLAY and WINEPREFIX set.
set -euo pipefail
program=$1

test_name=endtoend
. "$(dirname "$0")/checks.sh"
# Wine routes a button to the window the pointer was last seen over, so the
# pointer gets there first.
click() {
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.2
    xdotool click "${4:-1}"
    sleep 0.3
}

start_in_tray

click "$icon" 10 15
window=$(eventually visible_window "^$caption\$") || fail "a click showed no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH x $HEIGHT" = "620 x 309" ] || fail "the window is $WIDTH x $HEIGHT"

day=$(date +%-m/%-d/%Y)
click "$window" 150 10
xdotool type --delay 40 "Anna"
click "$window" 200 140
xdotool type --delay 40 "Call about the car"
xdotool key Return
xdotool type --delay 40 "Bring the papers"
click "$window" 232 293
made=" \r\n[Anna] $day\r\nCall about the car\r\nBring the papers\r\n"
eventually file_is "$made" || fail "the card file after Create: $(od -c "$cards")"

# Deleting the one card leaves nothing: the filler line goes with it.
click "$window" 500 47
click "$window" 406 292
eventually file_is '' || fail "the card file after Delete: $(od -c "$cards")"

timeout 30 wine "$program" || fail "a second start ended with $?"
kill -0 "$first" 2>/dev/null || fail "the first copy ended with the second"
[ "$(visible_window "^$caption\$")" = "$window" ] || fail "the first copy's window changed"

# Under Wine the first right click on the icon after a left click on it
# now and then opens no menu; a person clicks once more.
for attempt in 1 2 3; do
    click "$icon" 10 15 3
    menu=$(visible_window '^Tindalor$' || { sleep 2 && visible_window '^Tindalor$'; }) && break
done
[ -n "$menu" ] || fail "a right click opened no menu"
eval "$(xdotool getmouselocation --shell)"
mouse_x=$X mouse_y=$Y
eval "$(xdotool getwindowgeometry --shell "$menu")"
[ $((X + WIDTH)) -eq "$mouse_x" ] && [ "$Y" -eq "$mouse_y" ] ||
    fail "the menu at $X,$Y ($WIDTH wide) is not left of the mouse at $mouse_x,$mouse_y"
xdotool key c
status=0
timeout 30 tail --pid="$first" -f /dev/null || fail "Close did not end the program"
wait "$first" || status=$?
first=
[ "$status" -eq 0 ] || fail "Close ended the program with $status"
echo "endtoend: passed (the menu came at right click $attempt)"
