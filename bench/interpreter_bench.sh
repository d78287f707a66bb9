#!/usr/bin/env bash
# Interpreter benchmarks against Firebird's own PSQL on the same embedded database:
#   P1  1,000,000 additions of 1 to an int variable in a while loop
#   P2  1,000,000 additions of 1.25 to a numeric(18,4) variable
# Both include attaching the database. Prints the best of RUNS (5) wall times of each and the
# ratio ours / Firebird's.   BUILD=build-x bench/interpreter_bench.sh   (default build/)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
DB="$WORK/bench.fdb"
echo "create database '$DB' default character set utf8;" | isql-fb -q >/dev/null

RUNS=${RUNS:-5}
bench() {  # name, our program, Firebird's execute block
    local name=$1 ours theirs
    printf '%s' "$2" > "$WORK/$name.prog"
    printf 'set term ^;\n%s^\nset term ;^\n' "$3" > "$WORK/$name.sql"
    ours=$(best_seconds "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog")
    theirs=$(best_seconds isql-fb -q "$DB" -i "$WORK/$name.sql")
    awk -v n="$name" -v o="$ours" -v f="$theirs" \
        'BEGIN { printf "%s  ours %.3f s  firebird %.3f s  ratio %.2f\n", n, o, f, o / f }'
}

bench P1 $'declare @i int = 0\nwhile @i < 1000000\n  set @i = @i + 1\nprint @i' \
  'execute block returns (i integer) as begin i = 0; while (i < 1000000) do i = i + 1; suspend; end'
bench P2 $'declare @n numeric(18,4) = 0, @i int = 0\nwhile @i < 1000000\nbegin\n  set @n = @n + 1.25\n  set @i = @i + 1\nend\nprint @n' \
  'execute block returns (n numeric(18,4)) as declare i integer = 0; begin n = 0; while (i < 1000000) do begin n = n + 1.25; i = i + 1; end suspend; end'
