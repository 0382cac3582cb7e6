#!/bin/bash
# The checker's import list at work:
#   pe_allowlist_test.sh <python> <pe_check.py> <program> <program with one more import> <work folder>
# The list of what <program> imports passes <program>, fails the other one
# naming the new import (and nothing else), and the list with an entry that
# neither imports is reported for that entry.
set -u
python=$1 checker=$2 base=$3 more=$4 work=$5
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }
rm -rf "$work" && mkdir -p "$work"
list=$work/allowed.txt

{ echo "# what the program imports"; "$python" "$checker" --list-imports "$base"; } >"$list" \
  || { echo "FAIL cannot list the imports of $base"; exit 1; }
grep -q '^kernel32.dll!' "$list" && pass "the list names kernel32 functions as kernel32.dll!name" \
  || fail "no kernel32.dll! entry in the list: $(tr '\n' ' ' <"$list")"

"$python" "$checker" "$base" --subsystem console --imports-allowed "$list" >"$work/base.out" \
  && grep -q '^ok   imports only the functions of' "$work/base.out" \
  && pass "the program passes against its own list" || fail "the program fails against its own list: $(cat "$work/base.out")"

"$python" "$checker" "$more" --subsystem console --imports-allowed "$list" >"$work/more.out"
rc=$?
line=$(grep 'imports only the functions of' "$work/more.out")
[ "$rc" != 0 ] && [ "$line" = "FAIL imports only the functions of $list (not listed: kernel32.dll!GetModuleHandleExA)" ] \
  && pass "one more import fails, named" || fail "one more import gave exit $rc and: $line"

echo "kernel32.dll!GetModuleHandleExA  a remark after the name" >>"$list"
"$python" "$checker" "$more" --subsystem console --imports-allowed "$list" >"$work/listed.out" \
  && grep -q '^ok   imports only the functions of' "$work/listed.out" \
  && pass "once listed (with a remark), the import passes" || fail "the listed import still fails: $(cat "$work/listed.out")"

"$python" "$checker" --unlisted-in "$list" "$base" >"$work/stale.out"
rc=$?
[ "$rc" != 0 ] && grep -q '(none imports: kernel32.dll!GetModuleHandleExA)' "$work/stale.out" \
  && pass "an entry nothing imports is reported" || fail "a stale entry gave exit $rc and: $(cat "$work/stale.out")"
"$python" "$checker" --unlisted-in "$list" "$base" "$more" >"$work/used.out" \
  && pass "every entry used by one of the programs passes" || fail "$(cat "$work/used.out")"

[ $failures = 0 ] && echo "passed" || echo "$failures failed"
[ $failures = 0 ]
