#!/usr/bin/env bash
# Start-up and idle cost of Tindalor against a bare Qt tray program (the
# floor), both under a virtual display with a real tray host, on card files of
# several sizes (five body lines a card). Each run starts a program twice in
# one fresh home and measures the second start, the one a user meets every
# day (BENCH_START=first measures the first start on the fresh data folder
# instead, the one that records the merge base). For each it prints the CPU time
# spent until idle, peak and idle resident memory, and the context switches
# (wake-ups) during 10 s of idle, then the ratios to the floor, how the extra
# CPU grows with the cards, and the time of the window's first showing on the
# smallest and the largest file, each against the targets. Last, what
# 10,000 reminders (reminders.txt, none of them due) add to the start-up on a
# file of 10,000 cards, against the spread of the runs without them.
#
#   bench/bench_startup.sh [build folder] [runs] [card count...]
#
# The build folder defaults to build/release, the runs to 3 and the card
# counts to 0 10000 100000 1000000; 10000 is measured whatever the counts.
# Needs the targets tindalor, tray_floor, bench_cardfile and bench_firstshow
# built there.
set -euo pipefail

build=${1:-build/release}
runs=${2:-3}
shift $(($# < 2 ? $# : 2))
counts=("$@")
[ "${#counts[@]}" -gt 0 ] || counts=(0 10000 100000 1000000)
reminder_cards=10000
[[ " ${counts[*]} " == *" $reminder_cards "* ]] || counts+=("$reminder_cards")
idle_seconds=10
few_cards=10
floor_program=$build/bench/tray_floor
program=$build/shell/tindalor
for tool in "$floor_program" "$program" "$build/bench/bench_cardfile" "$build/bench/bench_firstshow"; do
    [ -x "$tool" ] || { echo "missing $tool: build the release preset first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -noreset: a server that resets when its last client leaves refuses
# whoever connects meanwhile, as the tray host may while a probe leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>"$work/trayer.log" &
pids+=($!)
tray_host=$!
for _ in $(seq 100); do
    xdotool search --onlyvisible --classname panel >/dev/null 2>&1 && break
    sleep 0.1
done

# One card file per count, copied into each run's fresh data folder; and the
# 10,000-card file with a reminder for each card, all due in years to come.
for cards in "${counts[@]}"; do
    "$build/bench/bench_cardfile" "$cards" "$work/cards-$cards" >/dev/null
done
cp -a "$work/cards-$reminder_cards" "$work/reminders-$reminder_cards"
grep -a '^\[' "$work/cards-$reminder_cards/olm/tindalor/cards.txt" | tr -d '\r' |
    awk '{ printf "2099-12-16T08:00:00Z\t%s\r\n", $0 }' \
        >"$work/reminders-$reminder_cards/olm/tindalor/reminders.txt"
chmod 600 "$work/reminders-$reminder_cards/olm/tindalor/reminders.txt"

# CPU time of all threads of a process, in ms to a microsecond: the
# scheduler's clock, far finer than the 10 ms ticks of /proc/<pid>/stat.
cpu_ms() {
    cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.3f", sum / 1e6 }'
}

# Voluntary and involuntary context switches of every thread.
switches() {
    cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { sum += $2 } END { print sum }'
}

kib() {
    awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"
}

# A private home for one run, with the data folder of the given name (if any).
fresh_home() {
    local home
    home=$(mktemp -d -p "$work")
    mkdir -m 700 "$home/run"
    [ -z "${1:-}" ] || cp -a "$work/$1" "$home/data"
    echo "$home"
}

# Replaces the calling shell, so a program started in the background with
# it is the process that $! names.
in_home() {
    local home=$1
    shift
    exec env HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" TMPDIR="$home" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" QT_QPA_PLATFORM=xcb "$@"
}

# Starts program in home and waits until the icon is docked and the CPU time
# has not moved for a second; sets started (its pid) and idle_cpu.
start_until_idle() {
    local program=$1 home=$2
    in_home "$home" "$program" >/dev/null 2>&1 &
    started=$!
    pids+=("$started")

    local last still=0 now
    last=$(cpu_ms "$started")
    for _ in $(seq 600); do
        sleep 0.1
        now=$(cpu_ms "$started")
        if [ "$now" = "$last" ] && xdotool search --onlyvisible --pid "$started" >/dev/null 2>&1; then
            still=$((still + 1))
            [ "$still" -ge 10 ] && break
        else
            still=0
            last=$now
        fi
    done
    if [ "$still" -lt 10 ]; then
        xdotool search --onlyvisible --pid "$started" >/dev/null 2>&1 || echo "$program never showed its icon" >&2
        kill -0 "$tray_host" 2>/dev/null || { echo "the tray host has ended:" >&2; cat "$work/trayer.log" >&2; }
        echo "$program never became idle: $(cpu_ms "$started") ms of CPU" >&2
        exit 1
    fi
    idle_cpu=$last
}

stop_started() {
    kill "$started"
    wait "$started" 2>/dev/null || true
}

# One run, on a fresh home: a first start, which makes what every later
# start finds (the merge base among it), ended once idle; then the second
# start, measured (only the first with BENCH_START=first). Prints
# "cpu_ms peak_kib idle_kib switches" of the one measured.
measure() {
    local program=$1 home
    home=$(fresh_home "${2:-}")
    if [ "${BENCH_START:-second}" != first ]; then
        start_until_idle "$program" "$home"
        stop_started
    fi
    start_until_idle "$program" "$home"

    local before after
    before=$(switches "$started")
    sleep "$idle_seconds"
    after=$(switches "$started")
    echo "$idle_cpu $(kib "$started" VmHWM) $(kib "$started" VmRSS) $((after - before))"
    stop_started
}

# Median of each column over the runs.
medians() {
    local rows column columns
    rows=$(cat)
    columns=$(head -1 <<<"$rows" | wc -w)
    for column in $(seq "$columns"); do
        cut -d' ' -f"$column" <<<"$rows" | sort -n | awk '{ v[NR] = $1 } END { printf "%s ", v[int((NR + 1) / 2)] }'
    done
    echo
}

# The programs take turns, so a change in the machine's load falls on all.
largest=${counts[0]}
for cards in "${counts[@]}"; do [ "$cards" -gt "$largest" ] && largest=$cards; done
for _ in $(seq "$runs"); do
    measure "$floor_program" >>"$work/floor.runs"
    for cards in "${counts[@]}"; do
        measure "$program" "cards-$cards" >>"$work/tindalor-$cards.runs"
    done
    measure "$program" "reminders-$reminder_cards" >>"$work/reminders.runs"
    for cards in "$few_cards" "$largest"; do
        (in_home "$(fresh_home)" "$build/bench/bench_firstshow" --cold "$cards") >>"$work/show-$cards.runs"
    done
done

read -r floor_cpu floor_peak floor_idle floor_switches < <(medians <"$work/floor.runs")
printf '%-10s %8s %12s %14s %14s %22s\n' program cards "CPU to idle" "peak RSS" "idle RSS" "switches in ${idle_seconds} s idle"
printf '%-10s %8s %9s ms %10s KiB %10s KiB %22s\n' floor - "$floor_cpu" "$floor_peak" "$floor_idle" "$floor_switches"
for cards in "${counts[@]}"; do
    medians <"$work/tindalor-$cards.runs" >"$work/tindalor-$cards.median"
    read -r cpu peak idle wakeups <"$work/tindalor-$cards.median"
    printf '%-10s %8s %9s ms %10s KiB %10s KiB %22s\n' tindalor "$cards" "$cpu" "$peak" "$idle" "$wakeups"
done
printf 'CPU of each run, ms: floor %s' "$(cut -d' ' -f1 "$work/floor.runs" | tr '\n' ' ')"
for cards in "${counts[@]}"; do
    printf '; %s cards %s' "$cards" "$(cut -d' ' -f1 "$work/tindalor-$cards.runs" | tr '\n' ' ')"
done
echo
echo "medians of $runs runs; card files of $(stat -c %s "$work/cards-$largest/olm/tindalor/cards.txt") bytes at $largest cards"

# The card list's least memory at a count: its header bytes, plus at most 8
# bytes a card for where each starts; in MB of 1024 KiB, as printed.
header_mb() {
    grep -a '^\[' "$work/cards-$1/olm/tindalor/cards.txt" | tr -d '\r\n' | wc -c |
        awk -v n="$1" '{ printf "%.1f", ($1 + 8 * n) / 1048576 }'
}

# The targets by card count: CPU ratio to the floor and memory above it.
for cards in "${counts[@]}"; do
    read -r cpu peak idle wakeups <"$work/tindalor-$cards.median"
    case $cards in
    0) cpu_target=1.05 mb_target=3 ;;
    100000) cpu_target=2 mb_target=12 ;;
    1000000) cpu_target=1.5 mb_target=$(header_mb "$cards") ;;
    *) cpu_target='' mb_target='' ;;
    esac
    awk -v n="$cards" -v c="$cpu" -v fc="$floor_cpu" -v p="$peak" -v fp="$floor_peak" -v i="$idle" \
        -v fi="$floor_idle" -v w="$wakeups" -v fw="$floor_switches" -v ct="$cpu_target" -v mt="$mb_target" 'BEGIN {
        printf "%6d cards: CPU %.2fx the floor%s; peak RSS %+.1f MB, idle RSS %+.1f MB over the floor%s; %d wake-ups (floor %d)%s\n",
            n, c / (fc > 0 ? fc : 1), ct == "" ? "" : " (target within " ct "x)",
            (p - fp) / 1024, (i - fi) / 1024, mt == "" ? "" : " (target within +" mt " MB)",
            w, fw, n == 0 ? " (target 0)" : ""
    }'
done

# Growth: the CPU the cards add, over the start-up without cards (or the
# floor when no empty file was measured), from one tenth of the largest count
# to the largest.
base=$floor_cpu base_name=floor
if [ -f "$work/tindalor-0.median" ]; then
    read -r base _ <"$work/tindalor-0.median"
    base_name="0 cards"
fi
tenth=$((largest / 10))
if [ -f "$work/tindalor-$tenth.median" ] && [ "$tenth" -gt 0 ]; then
    read -r cpu_tenth _ <"$work/tindalor-$tenth.median"
    read -r cpu_largest _ <"$work/tindalor-$largest.median"
    awk -v a="$cpu_tenth" -v b="$cpu_largest" -v z="$base" -v t="$tenth" -v l="$largest" -v bn="$base_name" 'BEGIN {
        printf "growth: extra CPU over %s, %.3f ms at %d cards, %.3f ms at %d cards: ", bn, a - z, t, b - z, l
        if (a - z > 0)
            printf "%.2fx (target at most 12x)\n", (b - z) / (a - z)
        else
            printf "no ratio: the extra at %d cards is lost in the noise (target at most 12x)\n", t
    }'
fi

# The first showing, in a fresh process each time: making the window (which
# lists the cards) and showing it until the card list is painted.
read -r make_few show_few < <(medians <"$work/show-$few_cards.runs")
read -r make_many show_many < <(medians <"$work/show-$largest.runs")
awk -v mf="$make_few" -v sf="$show_few" -v mm="$make_many" -v sm="$show_many" -v f="$few_cards" -v l="$largest" 'BEGIN {
    printf "first showing: %.3f ms at %d cards, %.3f ms at %d cards: %.2fx (target within 1.2x)\n", sf, f, sm, l, sm / sf
    printf "making the window: %.3f ms at %d cards, %.3f ms at %d cards\n", mf, f, mm, l
}'

# The reminders: CPU to idle against the same cards without them, and the
# spread of those runs, which is the noise any difference is read against.
read -r with_cpu with_peak _ with_wakeups < <(medians <"$work/reminders.runs")
read -r without_cpu without_peak _ <"$work/tindalor-$reminder_cards.median"
spread=$(cut -d' ' -f1 "$work/tindalor-$reminder_cards.runs" | sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { print high - low }')
printf 'CPU of each run with %s reminders, ms: %s\n' "$reminder_cards" "$(cut -d' ' -f1 "$work/reminders.runs" | tr '\n' ' ')"
awk -v n="$reminder_cards" -v w="$with_cpu" -v o="$without_cpu" -v s="$spread" -v wp="$with_peak" \
    -v op="$without_peak" -v k="$with_wakeups" 'BEGIN {
    printf "%d reminders on %d cards: CPU to idle %.3f ms against %.3f ms without them (%+.3f ms, %+.1f %%); the runs without them spread over %.3f ms (target: within that noise); peak RSS %+.1f MB; %d wake-ups in idle\n",
        n, n, w, o, w - o, 100 * (w - o) / o, s, (wp - op) / 1024, k
}'
