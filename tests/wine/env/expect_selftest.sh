#!/bin/bash
# Runs the harness's self-test under Wine and checks what a failure looks like:
# each test named as it starts, each failing check with file, line and both
# values, one line per test's end, the closing counts, and a non-zero exit
# code through Wine.
exe=$1
out=$(bash "$(dirname "$0")/suite_env.sh" run "$exe" 2>&1)
rc=$?
echo "$out"
bad=0
expect() {
    if ! grep -qF -- "$1" <<<"$out"; then echo "MISSING: $1"; bad=1; fi
}
reject() {
    if grep -qF -- "$1" <<<"$out"; then echo "UNEXPECTED: $1"; bad=1; fi
}
[ $rc -ne 0 ] || { echo "exit code was 0 despite failing tests"; bad=1; }
expect "[ RUN  ] passing_checks"
expect "[  OK  ] passing_checks"
expect "wtest_selftest.cpp:15: CHECK_EQ(7, 6 + 2): expected 7, got 8"
expect "wtest_selftest.cpp:16: CHECK_EQ(-1, 4294967295u): expected -1, got 4294967295"
expect "[ FAIL ] number_mismatch"
expect 'CHECK_STR("tab\there", "tab here"): expected "tab\x09here", got "tab here"'
expect 'CHECK_STR("", none): expected "", got (null)'
expect "[ FAIL ] text_mismatch"
expect "CHECK(false) failed"
reject "CHECK_EQ(1, 2)"
expect "[ FAIL ] require_leaves_the_test"
expect "unknown exception"
expect "[ FAIL ] exception_fails_the_test"
[ "$(tail -n 1 <<<"$out" | tr -d '\r')" = "1 passed, 4 failed" ] || { echo "closing line is not '1 passed, 4 failed'"; bad=1; }
# Selecting one test by name runs only that one.
one=$(bash "$(dirname "$0")/suite_env.sh" run "$exe" passing 2>&1)
rc1=$?
[ $rc1 -eq 0 ] && [ "$(tail -n 1 <<<"$one" | tr -d '\r')" = "1 passed, 0 failed" ] \
    || { echo "selecting passing_checks gave exit $rc1: $one"; bad=1; }
# Selecting nothing is not a pass.
none=$(bash "$(dirname "$0")/suite_env.sh" run "$exe" no_such_test 2>&1)
[ $? -ne 0 ] || { echo "selecting no test exited 0: $none"; bad=1; }
[ $bad -eq 0 ] && echo "harness self-test: as expected"
exit $bad
