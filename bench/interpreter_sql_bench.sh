#!/usr/bin/env bash
# SQL statements in a program loop against the same statements on the access layer's lowest
# level (bench/prepared_loop_bench.cpp: one prepare, ROWS executes with bound values, one
# transaction), both as whole processes on the same embedded database:
#   S1  ROWS inserts of (int, varchar(40), numeric(18,2))
#   S2  ROWS singleton selects by key into two variables
#   S3  ROWS updates by key
# Every run starts from a fresh copy of one database (an empty insert table, ROWS rows to read
# and update). Prints the best of RUNS (5) wall times of each and the ratio ours / reference
# (goal: at most 1.05 for S1, 1.1 for the others).
# With CALLGRIND=1 each runs once under callgrind and the figures are instructions, which stay
# the same from run to run on a busy machine (about a minute per 20,000 rows).
#   BUILD=build-x ROWS=100000 bench/interpreter_sql_bench.sh
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
cmake --build "$BUILD" --target prepared_loop_bench >/dev/null
ROWS=${ROWS:-100000}
RUNS=${RUNS:-5}
TEMPLATE="$WORK/template.fdb"
DB="$WORK/bench.fdb"
echo "create database '$TEMPLATE' default character set utf8;" | isql-fb -q >/dev/null
isql-fb -q "$TEMPLATE" >/dev/null <<SQL
create table bench_insert (id integer not null primary key, name varchar(40), amount numeric(18,2));
create table bench_rows (id integer not null primary key, name varchar(40), amount numeric(18,2));
commit;
set term ^;
execute block as declare i integer = 0; begin
  while (i < $ROWS) do begin insert into bench_rows values (:i, 'row ' || :i, :i * 1.5); i = i + 1; end
end^
set term ;^
commit;
SQL
# Forced writes off: the loops measure statements, not syncs.
gfix -write async "$TEMPLATE"

# The instructions one run of the command executes, on a fresh copy of the database.
instructions() {
    cp "$TEMPLATE" "$DB"
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        awk '/Collected :/ { print $NF }'
}

bench() {  # name, reference mode, the statement inside the loop, declarations
    local name=$1 mode=$2 ours theirs
    printf 'declare @i int = 0%s\nwhile @i < %s\nbegin\n  %s\n  set @i = @i + 1\nend\n' \
        "$4" "$ROWS" "$3" > "$WORK/$name.prog"
    cp "$TEMPLATE" "$DB"
    "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog" >/dev/null  # fails loudly on an error
    if [ "${CALLGRIND:-0}" = 1 ]; then
        ours=$(instructions "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog")
        theirs=$(instructions "$BUILD/bench/prepared_loop_bench" "$DB" "$mode" "$ROWS")
        awk -v n="$name" -v o="$ours" -v f="$theirs" 'BEGIN { printf \
            "%s  ours %.1f M instructions  reference %.1f M  ratio %.3f\n", n, o / 1e6, f / 1e6, o / f }'
        return
    fi
    ours=$(best_fresh_seconds "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog")
    theirs=$(best_fresh_seconds "$BUILD/bench/prepared_loop_bench" "$DB" "$mode" "$ROWS")
    awk -v n="$name" -v o="$ours" -v f="$theirs" \
        'BEGIN { printf "%s  ours %.3f s  reference %.3f s  ratio %.2f\n", n, o, f, o / f }'
}

bench S1 insert "insert into bench_insert values (@i, 'row', @i * 1.5)" ""
bench S2 select "select @n = name, @a = amount from bench_rows where id = @i" \
    ", @n varchar(40), @a numeric(18,2)"
bench S3 update "update bench_rows set amount = amount + 1 where id = @i" ""
