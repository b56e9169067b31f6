#!/usr/bin/env bash
# Runs every libFuzzer target of BUILD for SECONDS seconds each, JOBS at a
# time. Each starts from its seed corpus (fuzz/corpus/<name>, read only) and
# keeps what it learns in BUILD/corpus/<name>; a finding is written to
# BUILD/findings/<name>/ and makes the script fail.
#   run_fuzzers.sh BUILD SECONDS [JOBS] [NAME...]
set -uo pipefail
build=$1 seconds=$2 jobs=${3:-1}
shift $(( $# < 3 ? $# : 3 ))
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(compile run http_head ws_frame json dates page regexp)

run_one() {
    local name=$1
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    # Leak checking is off for the run target only: objects a script links in
    # a cycle are never freed, as reference counting does, and are no fault.
    local leaks=1
    [ "$name" = run ] && leaks=0
    # The script targets also start from every script test and example, read in place.
    # Scripts may declare arrays of any size; a block the machine would
    # have to swap for is refused, and the script ends with its own error.
    local asan="allocator_may_return_null=1:max_allocation_size_mb=512"
    [ $leaks = 0 ] && asan+=":detect_leaks=0"  # nor at exit
    local seeds=("$here/corpus/$name")
    case $name in compile|run) seeds+=("$here/../tests/scripts" "$here/../examples") ;; esac
    # Patterns also come from the run target's scripts.
    [ "$name" = regexp ] && seeds+=("$here/corpus/run")
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}$asan" \
    "$build/bin/fuzz_$name" "$build/corpus/$name" "${seeds[@]}" \
        -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=3072 \
        -detect_leaks=$leaks -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name/" >"$build/fuzz_$name.log" 2>&1
    local rc=$?
    echo "fuzz_$name: exit $rc after ${seconds}s; $(grep -E '^stat::number_of_executed_units' "$build/fuzz_$name.log" | tail -1)"
    return $rc
}

status=0
running=0
for name in "${names[@]}"; do
    run_one "$name" &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ $running -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
