# What the Wine tests share; sourced, with test_name set.

fail() {
    echo "$test_name: $*" >&2
    exit 1
}
# Repeats a command for up to 30 seconds until it succeeds.
eventually() {
    local tries
    for tries in $(seq 150); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

cards=$WINEPREFIX/drive_c/olm/tindalor/cards.txt
# The date stamp in the locale Wine takes from the C locale, en-US.
export LC_ALL=C
caption="OLM' Desktop Tindalor"
file_is() {
    printf "$1" | cmp -s - "$cards"
}
tray_icon() {
    local panel
    panel=$(xdotool search --name '^panel$' | head -n1)
    [ -n "$panel" ] || return 1
    # Wine's explorer holds the icons it docks.
    xwininfo -tree -id "$panel" | awk '/"explorer.exe"/ { print $1; exit }' | grep .
}
visible_window() {
    xdotool search --onlyvisible --name "$1" | head -n1 | grep .
}

# Starts the tray host and then $program on a fresh card folder, as
# $first, once its icon has docked (as $icon) and its card file is made.
start_in_tray() {
    rm -rf "$WINEPREFIX/drive_c/olm"
    trayer --edge top --align right --widthtype request --height 32 --transparent false &
    tray_host=$!
    trap 'kill "$tray_host" 2>/dev/null; [ -z "${first:-}" ] || kill "$first" 2>/dev/null; true' EXIT
    eventually xdotool search --name '^panel$' >/dev/null || fail "the tray host did not start"

    wine "$program" &
    first=$!
    eventually file_is ' \r\n' || fail "no new card file: $(od -c "$cards" 2>&1)"
    icon=$(eventually tray_icon) || fail "the icon did not dock"
}
