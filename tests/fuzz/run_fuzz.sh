#!/usr/bin/env bash
# Builds a fuzz harness (the source after "--") under both sanitizers and runs it for
# a bounded time from the seed corpus. Ends with 77 (skipped) when clang's fuzzer runtime is
# missing.
#   run_fuzz.sh <work folder> <seconds> <seed corpus> <build_fuzz.sh inputs...>
set -euo pipefail
work=$1 seconds=$2 seeds=$3
shift 3

harness=fuzz_cardstore
previous=
for arg in "$@"; do
    [ "$previous" = -- ] && harness=$(basename "$arg" .cpp)
    previous=$arg
done

bash "$(dirname "$0")/build_fuzz.sh" "$work" checked "$@"
mkdir -p "$work/corpus"
# A broken invariant ends with 1: the fuzzer's own 77 would read as skipped.
"$work/$harness" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -error_exitcode=1 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" 2>&1 |
    grep -v -e '^#[0-9]' -e '^INFO'
