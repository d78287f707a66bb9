#!/usr/bin/env bash
# Interpreter benchmarks against Firebird's own PSQL on the same embedded database:
#   P1  1,000,000 additions of 1 to an int variable in a while loop
#   P2  1,000,000 additions of 1.25 to a numeric(18,4) variable
# Both include attaching the database. Prints the best of RUNS (5) wall times of each and the
# ratio ours / Firebird's; then the same ratio net of starting the process and attaching (the
# best times of an empty program and an empty execute block, measured beside each, taken off
# each side), since the embedded engine's start-up is most of a run.
#   BUILD=build-x bench/interpreter_bench.sh   (default build/)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
DB="$WORK/bench.fdb"
echo "create database '$DB' default character set utf8;" | isql-fb -q >/dev/null

RUNS=${RUNS:-5}
bestPair() {  # name, our program, Firebird's execute block: "ours theirs" best seconds
    printf '%s' "$2" > "$WORK/$1.prog"
    printf 'set term ^;\n%s^\nset term ;^\n' "$3" > "$WORK/$1.sql"
    echo "$(best_seconds "$BUILD/bench/run_program" "$DB" "$WORK/$1.prog")" \
         "$(best_seconds isql-fb -q "$DB" -i "$WORK/$1.sql")"
}

bench() {  # name, our program, Firebird's execute block; the empty runs beside each, under the
           # same load
    local ours theirs oursEmpty theirsEmpty
    read -r oursEmpty theirsEmpty < <(bestPair E0 'declare @i int = 0' \
        'execute block returns (i integer) as begin i = 0; suspend; end')
    read -r ours theirs < <(bestPair "$@")
    awk -v n="$1" -v o="$ours" -v f="$theirs" -v oe="$oursEmpty" -v fe="$theirsEmpty" 'BEGIN {
        printf "%s  ours %.3f s  firebird %.3f s  ratio %.2f  net of start-up %.2f\n",
               n, o, f, o / f, (o - oe) / (f - fe) }'
}

bench P1 $'declare @i int = 0\nwhile @i < 1000000\n  set @i = @i + 1\nprint @i' \
  'execute block returns (i integer) as begin i = 0; while (i < 1000000) do i = i + 1; suspend; end'
bench P2 $'declare @n numeric(18,4) = 0, @i int = 0\nwhile @i < 1000000\nbegin\n  set @n = @n + 1.25\n  set @i = @i + 1\nend\nprint @n' \
  'execute block returns (n numeric(18,4)) as declare i integer = 0; begin n = 0; while (i < 1000000) do begin n = n + 1.25; i = i + 1; end suspend; end'
