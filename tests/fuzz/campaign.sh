#!/usr/bin/env bash
# A long fuzzing campaign on the card store: builds the harness, then runs
# as many inputs in all as asked, split over as many processes, into a
# corpus kept in the work folder from one campaign to the next. Prints the
# runs made, the time taken and any input that broke an invariant; ends
# with 1 when one did.
# Built under UndefinedBehaviorSanitizer only: AddressSanitizer's allocator
# makes each run over ten times slower, and the bounded run of every test
# run keeps it.
#   campaign.sh <work folder> <runs> <processes> <seed corpus> <build_fuzz.sh inputs...>
set -euo pipefail
work=$1 runs=$2 processes=$3 seeds=$4
shift 4

bash "$(dirname "$0")/build_fuzz.sh" "$work" fast "$@"
mkdir -p "$work/corpus" "$work/logs"
rm -f "$work"/logs/fuzz-*.log
start=$(date +%s)
# Each process makes its share of the runs; they meet in the corpus folder.
# glibc keeps the memory it got instead of handing large blocks back to the
# system after each run, which took half the time in page faults.
export GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=268435456
(cd "$work/logs" && "$work/fuzz_cardstore" -jobs="$processes" -workers="$processes" \
    -runs=$(((runs + processes - 1) / processes)) -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" >/dev/null 2>&1) || true
seconds=$(($(date +%s) - start))

made=$(cat "$work"/logs/fuzz-*.log | awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }')
echo "runs: $made in ${seconds} s ($((made / (seconds > 0 ? seconds : 1))) a second), $processes processes"
echo "corpus: $(find "$work/corpus" -type f | wc -l) inputs in $work/corpus"
if grep -l -e '^==[0-9]*==ERROR' -e 'invariant broken' "$work"/logs/fuzz-*.log; then
    grep -h -e 'invariant broken' -e 'SUMMARY' -e "Test unit written" "$work"/logs/fuzz-*.log
    exit 1
fi
echo "no invariant broken"
