#!/usr/bin/env bash
# The installer under Wine: installed silently with the start at login, the
# installed program starts and makes its card file, the uninstaller takes
# the program, its entries and its listing away again.
# Usage: installer.sh SETUP.exe, with DISPLAY and WINEPREFIX set.
set -euo pipefail
setup=$1
drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/Tindalor"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
listing='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tindalor'

test_name=installer
. "$(dirname "$0")/checks.sh"
listed() {
    wine reg query "$listing" >/dev/null 2>&1
}

rm -rf "$drive_c/olm"
wine "$setup" /S /AllUsers /StartAtLogin || fail "the installer ended with $?"
wineserver -w
[ -f "$folder/tindalor.exe" ] || fail "no program in $folder"
[ -f "$folder/platforms/qwindows.dll" ] || fail "no windows platform plugin"
[ -f "$start_menu/Tindalor.lnk" ] || fail "no Start menu entry"
[ -f "$start_menu/StartUp/Tindalor.lnk" ] || fail "no start at login"
listed || fail "not among the installed programs"

wine "$folder/tindalor.exe" &
program=$!
eventually test -f "$drive_c/olm/tindalor/cards.txt" || fail "the installed program made no card file"
kill "$program"
wait "$program" || true
wineserver -w

# The uninstaller runs from a copy of itself, so its end is the server's.
wine "$folder/uninstall.exe" /S /AllUsers || fail "the uninstaller ended with $?"
wineserver -w
[ ! -e "$folder" ] || fail "$folder is still there"
[ ! -e "$start_menu/Tindalor.lnk" ] || fail "the Start menu entry is still there"
[ ! -e "$start_menu/StartUp/Tindalor.lnk" ] || fail "the start at login is still there"
! listed || fail "still among the installed programs"
echo "installer: passed"
