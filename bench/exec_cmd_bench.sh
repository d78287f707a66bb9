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
# Forced writes off, as the test databases have them: the loops measure statements, not syncs.
gfix -write async "$TEMPLATE"

# The best wall time of RUNS runs of the program, each on a fresh copy of the template.
best_program_seconds() {
    local best="" start end took
    for _ in $(seq "$RUNS"); do
        cp "$TEMPLATE" "$DB"
        start=$(date +%s.%N)
        "$BUILD/bench/run_program" "$DB" "$1" >/dev/null
        end=$(date +%s.%N)
        took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then
            best=$took
        fi
    done
    echo "$best"
}

loop_seconds() {  # name, the statement inside the loop
    printf 'declare @i int = 0\nwhile @i < %s\nbegin\n  %s\n  set @i = @i + 1\nend\n' \
        "$ROWS" "$2" > "$WORK/$1.prog"
    cp "$TEMPLATE" "$DB"
    "$BUILD/bench/run_program" "$DB" "$WORK/$1.prog" >/dev/null  # fails loudly on an error
    best_program_seconds "$WORK/$1.prog"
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
