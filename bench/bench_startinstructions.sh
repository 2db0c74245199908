#!/usr/bin/env bash
# Instructions a second start with no cards executes until idle, against the
# bare Qt tray program (the floor), counted by callgrind on the offscreen
# platform: a count barely moves with the machine's load, where the CPU
# times of bench_startup.sh spread over a third. For each program it prints
# the instructions of each run, their median, and how many of them the
# dynamic linker ran; then the ratio to the floor.
#
#   bench/bench_startinstructions.sh [build folder] [runs] [seconds]
#
# The build folder defaults to build/release, the runs to 3, and the seconds
# each start is given to become idle under callgrind to 8. Tindalor starts
# with --at-login: the offscreen platform has no tray, and the window shown
# in its place after a few seconds is no part of a start.
set -euo pipefail

build=${1:-build/release}
runs=${2:-3}
settle=${3:-8}
floor_program=$build/bench/tray_floor
program=$build/shell/tindalor
for tool in "$floor_program" "$program" valgrind callgrind_control callgrind_annotate; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
started=""
cleanup() {
    [ -z "$started" ] || kill -KILL "$started" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

home=$work/home
mkdir "$home"
mkdir -m 700 "$home/run"
# Replaces the calling shell, so a program started in the background with
# it is the process that $! names.
in_home() {
    exec env HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" TMPDIR="$home" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" QT_QPA_PLATFORM=offscreen "$@"
}
# The first start makes the card file and the merge base every later one finds.
(in_home timeout -s TERM 3 "$program" --at-login >/dev/null 2>&1) || true

# Counts one start until it has settled: "instructions linker_instructions".
count() {
    local out=$work/count
    rm -f "$out".*
    (in_home valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1) &
    started=$!
    sleep "$settle"
    # It finds the run by the pipes valgrind made in the program's TMPDIR.
    TMPDIR="$home" callgrind_control --dump "$started" >/dev/null 2>&1
    # The dump is written once the program takes the request up, and ends
    # with its totals.
    local dumps
    for _ in $(seq 100); do
        dumps=("$out".*)
        [ -e "${dumps[0]}" ] && grep -q '^totals:' "${dumps[0]}" && break
        sleep 0.1
    done
    kill -KILL "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
    started=""
    callgrind_annotate --inclusive=no --threshold=100 "${dumps[0]}" 2>/dev/null | awk '
        /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
        /^ *[0-9,]+ .*\[.*ld-linux[^]]*\]$/ { gsub(",", "", $1); linker += $1 }
        END { print total, linker }'
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# The programs take turns, so a change in the machine's load falls on both.
for _ in $(seq "$runs"); do
    count "$floor_program" >>"$work/floor.runs"
    count "$program" --at-login >>"$work/tindalor.runs"
done

# The median of one column of a program's runs.
median_of() {
    cut -d' ' -f"$2" "$work/$1.runs" | median
}

for name in floor tindalor; do
    printf "%-9s %12s instructions (runs: %s), %s of them the dynamic linker's\n" "$name" \
        "$(median_of "$name" 1)" "$(cut -d' ' -f1 "$work/$name.runs" | paste -sd' ')" \
        "$(median_of "$name" 2)"
done
awk -v t="$(median_of tindalor 1)" -v f="$(median_of floor 1)" \
    -v tl="$(median_of tindalor 2)" -v fl="$(median_of floor 2)" 'BEGIN {
    printf "0 cards: %.3fx the floor'"'"'s instructions (target within 1.05x); %+d instructions, %+d of them the dynamic linker'"'"'s\n",
        t / f, t - f, tl - fl
}'
