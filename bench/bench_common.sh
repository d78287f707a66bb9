# Set-up the benchmark scripts share; sourced, not run:   source "$(dirname "$0")/bench_common.sh" TARGET
# Sets ROOT, BUILD (from $BUILD, default build/), builds the target, makes WORK (removed at
# exit), exports the Firebird user and password, and defines best_seconds.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "$ROOT" && realpath -m "${BUILD:-build}")
cmake --build "$BUILD" --target "$1" >/dev/null || { echo "building $1 failed" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export ISC_USER=SYSDBA ISC_PASSWORD=${ISC_PASSWORD:-masterkey}

# The best wall time of RUNS runs of the command, in seconds; its output is dropped. A function
# named in BEFORE_RUN, when set, runs untimed before each run.
best_seconds() {
    local best="" start end took
    for _ in $(seq "$RUNS"); do
        if [ -n "${BEFORE_RUN:-}" ]; then "$BEFORE_RUN"; fi
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then
            best=$took
        fi
    done
    echo "$best"
}

# best_seconds with each run on a fresh copy of the database TEMPLATE at DB.
copy_template() { cp "$TEMPLATE" "$DB"; }
best_fresh_seconds() { BEFORE_RUN=copy_template best_seconds "$@"; }
