#!/usr/bin/env bash
# Builds a fuzz harness with clang as <work folder>/<name>, named after the
# first helper, the harness's own source (fuzz_cardstore.cpp, fuzz_merge.cpp).
# Only the code under test is instrumented for coverage; the harness and the
# file system in memory it runs on are not, so the fuzzer follows the store's
# paths alone. "checked" builds under AddressSanitizer and
# UndefinedBehaviorSanitizer; "fast" under UndefinedBehaviorSanitizer only,
# for long campaigns. Ends with 77 (skipped) when clang's fuzzer runtime is
# missing.
#   build_fuzz.sh <work folder> checked|fast <code under test...> -- <helpers...>
# Each group holds sources, -I include folders and -l/-L libraries the code
# links with; every include folder and library serves both.
set -euo pipefail
work=$1 kind=$2
shift 2

tested=() helpers=() includes=() libraries=()
group=tested
for arg in "$@"; do
    if [ "$arg" = -- ]; then
        group=helpers
    elif [[ $arg == -I* ]]; then
        includes+=("$arg")
    elif [[ $arg == -[lL]* ]]; then
        libraries+=("$arg")
    elif [ $group = tested ]; then
        tested+=("$arg")
    else
        helpers+=("$arg")
    fi
done

sanitizers=undefined
[ "$kind" = checked ] && sanitizers=address,undefined
flags=(-std=c++17 -g -O2 -Wall -Wextra -fsanitize="$sanitizers" -fno-sanitize-recover=undefined
    "${includes[@]}")
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
mkdir -p "$work/objects"
if ! command -v clang++ >/dev/null ||
    ! echo "$probe" | clang++ "${flags[@]}" -fsanitize=fuzzer -x c++ - -o "$work/probe" 2>/dev/null; then
    echo "clang++ with its fuzzer runtime is missing: not fuzzing"
    exit 77
fi
rm -f "$work"/objects/*.o
(cd "$work/objects" &&
    clang++ "${flags[@]}" -fsanitize=fuzzer-no-link -c "${tested[@]}" &&
    clang++ "${flags[@]}" -c "${helpers[@]}")
clang++ "${flags[@]}" -fsanitize=fuzzer "$work"/objects/*.o "${libraries[@]}" \
    -o "$work/$(basename "${helpers[0]}" .cpp)"
