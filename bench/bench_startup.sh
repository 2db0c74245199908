#!/usr/bin/env bash
# Start-up and idle cost of Tindalor against a bare Qt tray program (the
# floor), both under a virtual display with a real tray host. For each it
# prints the CPU time spent until idle, peak and idle resident memory, and
# the context switches (wake-ups) during 10 s of idle, then the ratios.
#
#   bench/bench_startup.sh [build folder, default build/release] [runs, default 3]
set -euo pipefail

build=${1:-build/release}
runs=${2:-3}
idle_seconds=10
programs=("$build/bench/tray_floor" "$build/shell/tindalor")
for program in "${programs[@]}"; do
    [ -x "$program" ] || { echo "missing $program: build the release preset first" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xdotool search --onlyvisible --classname panel >/dev/null 2>&1 && break
    sleep 0.1
done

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

# One run: start, wait until the icon is docked and the CPU time has not
# moved for a second, then measure. Prints "cpu_ms peak_kib idle_kib switches".
measure() {
    local program=$1 home
    home=$(mktemp -d -p "$work")
    mkdir -m 700 "$home/run"
    env HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" \
        XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" TMPDIR="$home" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" QT_QPA_PLATFORM=xcb \
        "$program" >/dev/null 2>&1 &
    local pid=$!
    pids+=("$pid")

    local last still=0 now
    last=$(cpu_ms "$pid")
    for _ in $(seq 600); do
        sleep 0.1
        now=$(cpu_ms "$pid")
        if [ "$now" = "$last" ] && xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
            still=$((still + 1))
            [ "$still" -ge 10 ] && break
        else
            still=0
            last=$now
        fi
    done
    [ "$still" -ge 10 ] || { echo "$program never became idle" >&2; exit 1; }

    local before after
    before=$(switches "$pid")
    sleep "$idle_seconds"
    after=$(switches "$pid")
    echo "$last $(kib "$pid" VmHWM) $(kib "$pid" VmRSS) $((after - before))"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# Median of each of the four columns over the runs.
medians() {
    local rows column
    rows=$(cat)
    for column in 1 2 3 4; do
        cut -d' ' -f"$column" <<<"$rows" | sort -n | awk '{ v[NR] = $1 } END { printf "%s ", v[int((NR + 1) / 2)] }'
    done
    echo
}

# The two take turns, so a change in the machine's load falls on both.
for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        measure "$program" >>"$work/$(basename "$program").runs"
    done
done
read -r floor_cpu floor_peak floor_idle floor_switches < <(medians <"$work/tray_floor.runs")
read -r cpu peak idle wakeups < <(medians <"$work/tindalor.runs")

printf '%-12s %12s %14s %14s %22s\n' program "CPU to idle" "peak RSS" "idle RSS" "switches in ${idle_seconds} s idle"
printf '%-12s %9s ms %10s KiB %10s KiB %22s\n' floor "$floor_cpu" "$floor_peak" "$floor_idle" "$floor_switches"
printf '%-12s %9s ms %10s KiB %10s KiB %22s\n' tindalor "$cpu" "$peak" "$idle" "$wakeups"
echo "medians of $runs runs"
awk -v c="$cpu" -v fc="$floor_cpu" -v p="$peak" -v fp="$floor_peak" -v i="$idle" -v fi="$floor_idle" \
    -v w="$wakeups" -v fw="$floor_switches" 'BEGIN {
    printf "CPU time to idle:   %.2fx the floor (target within 1.3x)\n", c / (fc > 0 ? fc : 1)
    printf "peak RSS:           %.2fx the floor, %+.1f MB (target within +5 MB)\n", p / fp, (p - fp) / 1024
    printf "idle RSS:           %.2fx the floor, %+.1f MB (target within +5 MB)\n", i / fi, (i - fi) / 1024
    printf "idle wake-ups:      %d against %d (target no more than the floor)\n", w, fw
}'
