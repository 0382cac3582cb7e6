# Runs ctest in a build folder and reports its result as "N passed, N failed".
#   run_ctest <build folder> [ctest args...]
run_ctest() {
    local dir=$1; shift
    local log; log=$(mktemp)
    (cd "$dir" && ctest --output-on-failure --no-tests=error "$@") 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    local line; line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    rm -f "$log"
    if [ -z "$line" ]; then
        echo "ctest in $dir gave no result (exit $rc)"
        return 1
    fi
    local failed total
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    total=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/')
    echo "$((total - failed)) passed, $failed failed"
    return $rc
}
