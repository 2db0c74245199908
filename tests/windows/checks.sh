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
