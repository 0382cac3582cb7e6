#!/bin/bash
# The test command's summing of stages, with stand-in stages: counts add up,
# a stage failing without counts counts as one failure, a failure makes the
# exit code non-zero, and an all-good run exits 0.
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=0

# run_case NAME EXPECTED_LINE EXPECTED_EXIT(0|nonzero) then stage bodies as NN=body
run_case() {
    local name=$1 want_line=$2 want_exit=$3; shift 3
    local dir=$work/$name; mkdir -p "$dir/stages" "$dir/build"
    local wanted
    for wanted in "$@"; do
        printf '%s\n' "${wanted#*=}" >"$dir/stages/${wanted%%=*}.sh"
    done
    local out rc
    out=$(SUITE_STAGES_DIR=$dir/stages SUITE_BUILD=$dir/build bash "$root/scripts/test.sh" 2>&1)
    rc=$?
    local last; last=$(tail -n 1 <<<"$out")
    if [ "$last" != "$want_line" ]; then
        echo "$name: closing line '$last', expected '$want_line'"; bad=1
    fi
    if { [ "$want_exit" = 0 ] && [ $rc -ne 0 ]; } || { [ "$want_exit" != 0 ] && [ $rc -eq 0 ]; }; then
        echo "$name: exit $rc, expected $want_exit"; bad=1
    fi
}

run_case all_pass "7 passed, 0 failed" 0 \
    "10-build=echo building" \
    "20-one=echo '3 passed, 0 failed'" \
    "30-two=echo 'noise 9 passed, 9 failed'; echo '4 passed, 0 failed'"
run_case failures_add_up "5 passed, 3 failed" nonzero \
    "10-a=echo '3 passed, 1 failed'; exit 1" \
    "20-b=echo '2 passed, 2 failed'; exit 1"
run_case broken_build_counts_one "2 passed, 1 failed" nonzero \
    "10-build=echo 'compiler error'; exit 2" \
    "20-tests=echo '2 passed, 0 failed'"
run_case counts_without_exit_code "1 passed, 1 failed" nonzero \
    "10-a=echo '1 passed, 1 failed'; exit 0"
run_case exit_code_without_counts "4 passed, 1 failed" nonzero \
    "10-a=echo '4 passed, 0 failed'; exit 3"
exit $bad
