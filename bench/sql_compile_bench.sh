#!/usr/bin/env bash
# Compiling programs of 1,000 SQL statements, each prepared on the database while compiling:
#   inserts   1,000 "insert into t values (@i, 'x')"
#   selects   1,000 "select @n = v from t where id = @i"
# "compile" puts the statements in a branch that is never taken, so only the compile runs;
# "compile+run" runs each once. Times are the best of RUNS (5) wall times with the time of an
# empty program (attaching, starting and ending) taken off.
#   BUILD=build-x bench/sql_compile_bench.sh   (default build/)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
DB="$WORK/bench.fdb"

RUNS=${RUNS:-5}
fresh_database() {
    rm -f "$DB"
    echo "create database '$DB' default character set utf8;
          create table t (id integer, v varchar(10));" | isql-fb -q >/dev/null
}
program() {  # file, statement, "never" to put the statements in a branch never taken
    {
        printf 'declare @i int, @n varchar(10)\nset @i = 1\n'
        [ "$3" = never ] && printf 'if @i = 0\nbegin\n'
        for _ in $(seq 1000); do printf '%s\n' "$2"; done
        [ "$3" = never ] && printf 'end\n'
        true
    } > "$1"
}

printf 'declare @i int, @n varchar(10)\nset @i = 1\n' > "$WORK/empty.prog"
bench() {  # name, statement
    fresh_database
    program "$WORK/compile.prog" "$2" never
    program "$WORK/run.prog" "$2" always
    local empty compile run
    empty=$(best_seconds "$BUILD/bench/run_program" "$DB" "$WORK/empty.prog")
    compile=$(best_seconds "$BUILD/bench/run_program" "$DB" "$WORK/compile.prog")
    run=$(best_seconds "$BUILD/bench/run_program" "$DB" "$WORK/run.prog")
    awk -v n="$1" -v e="$empty" -v c="$compile" -v r="$run" \
        'BEGIN { printf "%-8s compile %.3f s  compile+run %.3f s\n", n, c - e, r - e }'
}

bench inserts "insert into t values (@i, 'x')"
bench selects "select @n = v from t where id = @i"
