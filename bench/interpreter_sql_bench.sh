#!/usr/bin/env bash
# SQL statements in a program loop against the same statements on the access layer's lowest
# level (bench/prepared_loop_bench.cpp) and on the Firebird client's own interfaces with no layer
# of ours (bench/client_loop.cpp); each is one prepare, ROWS executes with bound values and one
# transaction, and all run as whole processes on the same embedded database:
#   S1  ROWS inserts of (int, varchar(40), numeric(18,2))
#   S2  ROWS singleton selects by key into two variables
#   S3  ROWS updates by key
# Every run starts from a fresh copy of one database (an empty insert table, ROWS rows to read
# and update). Prints the best of RUNS (5) wall times of each and the ratios ours / access layer
# and ours / client (goal: ours at most 1.0 of the client for S1, 1.1 of the access layer for
# the others).
# With CALLGRIND=1 each runs once under callgrind and the figures are instructions, which stay
# the same from run to run on a busy machine (about a minute per 20,000 rows).
#   BUILD=build-x ROWS=100000 bench/interpreter_sql_bench.sh
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
cmake --build "$BUILD" --target prepared_loop_bench client_loop >/dev/null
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
    local name=$1 mode=$2 ours layer client
    printf 'declare @i int = 0%s\nwhile @i < %s\nbegin\n  %s\n  set @i = @i + 1\nend\n' \
        "$4" "$ROWS" "$3" > "$WORK/$name.prog"
    cp "$TEMPLATE" "$DB"
    "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog" >/dev/null  # fails loudly on an error
    if [ "${CALLGRIND:-0}" = 1 ]; then
        ours=$(instructions "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog")
        layer=$(instructions "$BUILD/bench/prepared_loop_bench" "$DB" "$mode" "$ROWS")
        client=$(instructions "$BUILD/bench/client_loop" "$DB" "$mode" "$ROWS")
        awk -v n="$name" -v o="$ours" -v l="$layer" -v c="$client" -v r="$ROWS" 'BEGIN { printf \
            "%s  ours %.1f M instructions  access layer %.1f M  client %.1f M  ratios %.3f %.3f" \
            "  (a row each, start-up included: %.0f %.0f %.0f)\n", n, o / 1e6, l / 1e6, c / 1e6, \
            o / l, o / c, \
            o / r, l / r, c / r }'
        return
    fi
    ours=$(best_fresh_seconds "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog")
    layer=$(best_fresh_seconds "$BUILD/bench/prepared_loop_bench" "$DB" "$mode" "$ROWS")
    client=$(best_fresh_seconds "$BUILD/bench/client_loop" "$DB" "$mode" "$ROWS")
    awk -v n="$name" -v o="$ours" -v l="$layer" -v c="$client" 'BEGIN { printf \
        "%s  ours %.3f s  access layer %.3f s  client %.3f s  ratios %.2f %.2f\n", \
        n, o, l, c, o / l, o / c }'
}

bench S1 insert "insert into bench_insert values (@i, 'row', @i * 1.5)" ""
bench S2 select "select @n = name, @a = amount from bench_rows where id = @i" \
    ", @n varchar(40), @a numeric(18,2)"
bench S3 update "update bench_rows set amount = amount + 1 where id = @i" ""
