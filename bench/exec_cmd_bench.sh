#!/usr/bin/env bash
# exec_cmd in a program loop against the same insert written as a program statement, both as
# whole processes on the same embedded database:
#   X0  the loop alone (counting), to take off both sides
#   X1  ROWS inserts "insert into bench_insert values (@i, 'row')"
#   X2  ROWS calls exec_cmd('insert into bench_insert values (:id, ''row'')', @i)
# Every run starts from a fresh copy of a database with an empty table. Prints the best of RUNS
# (5) wall times of each and the microseconds per statement net of the empty loop.
#   BUILD=build-x ROWS=100000 bench/exec_cmd_bench.sh
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
ROWS=${ROWS:-100000}
RUNS=${RUNS:-5}
TEMPLATE="$WORK/template.fdb"
DB="$WORK/bench.fdb"
echo "create database '$TEMPLATE' default character set utf8;" | isql-fb -q >/dev/null
isql-fb -q "$TEMPLATE" >/dev/null <<SQL
create table bench_insert (id integer not null primary key, name varchar(40));
commit;
SQL
# Forced writes off: the loops measure statements, not syncs.
gfix -write async "$TEMPLATE"

loop_seconds() {  # name, the statement inside the loop
    printf 'declare @i int = 0\nwhile @i < %s\nbegin\n  %s\n  set @i = @i + 1\nend\n' \
        "$ROWS" "$2" > "$WORK/$1.prog"
    cp "$TEMPLATE" "$DB"
    "$BUILD/bench/run_program" "$DB" "$WORK/$1.prog" >/dev/null  # fails loudly on an error
    best_fresh_seconds "$BUILD/bench/run_program" "$DB" "$WORK/$1.prog"
}

empty=$(loop_seconds X0 "")
static=$(loop_seconds X1 "insert into bench_insert values (@i, 'row')")
dynamic=$(loop_seconds X2 "exec_cmd('insert into bench_insert values (:id, ''row'')', @i)")
awk -v r="$ROWS" -v e="$empty" -v s="$static" -v d="$dynamic" 'BEGIN {
    printf "X0  empty loop %.3f s\n", e
    printf "X1  static insert %.3f s  %.2f us a statement\n", s, (s - e) * 1e6 / r
    printf "X2  exec_cmd insert %.3f s  %.2f us a call  ratio to X1 %.2f\n", d, (d - e) * 1e6 / r,
           (d - e) / (s - e)
}'
