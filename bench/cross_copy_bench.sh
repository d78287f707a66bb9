#!/usr/bin/env bash
# A program's row copy between two embedded databases (bench/cross_copy_bench.cpp): ROWS
# (20,000) rows of (int, varchar(40), numeric(15,2), date) from a local table into the other
# database's table, applied a row at a time. Forced writes off on both, as in the other SQL
# benchmarks: the run measures statements, not syncs. Prints the best of 3 runs and its time
# per row.   BUILD=build-x ROWS=20000 bench/cross_copy_bench.sh
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" cross_copy_bench
ROWS=${ROWS:-20000}
SOURCE="$WORK/source.fdb"
TARGET="$WORK/target.fdb"
echo "create database '$SOURCE' default character set utf8;" | isql-fb -q >/dev/null
echo "create database '$TARGET' default character set utf8;" | isql-fb -q >/dev/null
isql-fb -q "$SOURCE" >/dev/null <<SQL
create table source_rows (id integer not null primary key, name varchar(40),
  amount numeric(15,2), day_of date);
commit;
set term ^;
execute block as declare i integer = 1; begin
  while (i <= $ROWS) do begin
    insert into source_rows values (:i, 'name ' || :i, :i * 1.25,
      dateadd(mod(:i, 3650) day to date '2000-01-01'));
    i = i + 1;
  end
end^
set term ;^
commit;
SQL
isql-fb -q "$TARGET" >/dev/null <<SQL
create table target (id integer not null primary key, name varchar(40),
  amount numeric(15,2), day_of date);
commit;
SQL
gfix -write async "$SOURCE"
gfix -write async "$TARGET"
"$BUILD/bench/cross_copy_bench" "$SOURCE" "$TARGET" 2>&1 | grep -v '^\*\*\*WARNING'
