#!/usr/bin/env bash
# Builds the card store's fuzz harness with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a bounded time from the seed
# corpus. Ends with 77 (skipped) when clang's fuzzer runtime is missing.
#   run_fuzz.sh <work folder> <seconds> <seed corpus> <clang++ inputs...>
set -euo pipefail
work=$1 seconds=$2 seeds=$3
shift 3

flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if ! command -v clang++ >/dev/null ||
    ! echo "$probe" | clang++ "${flags[@]}" -x c++ - -o "$work/probe" 2>/dev/null; then
    echo "clang++ with its fuzzer runtime is missing: not fuzzing"
    exit 77
fi

mkdir -p "$work/corpus"
clang++ "${flags[@]}" -Wall -Wextra "$@" -o "$work/fuzz_cardstore"
# A broken invariant ends with 1: the fuzzer's own 77 would read as skipped.
"$work/fuzz_cardstore" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -error_exitcode=1 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" 2>&1 |
    grep -v -e '^#[0-9]' -e '^INFO'
