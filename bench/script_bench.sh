#!/usr/bin/env bash
# Script runner benchmark: one generated Firebird script of a few thousand lines in the style of
# Firebird's own sample scripts (domains, tables, exceptions, sequences, views, triggers and
# procedures in SET TERM !! blocks, one block in SET TERM ^ ending in "commit;^", one closed
# by a SET TERM that names no terminator, inserts, COMMITs, a no-break space in a literal and
# in a quoted name), written with CR LF line ends, run by run_script and by isql into fresh
# empty databases, the two taking turns. Prints the best of RUNS (3) wall times of each, the
# ratio ours / isql's (goal: at most 1.1), and checks that both runs left the same catalog:
# tables with their column counts, constraints by type, procedures, triggers, exceptions,
# sequences, domains, indices, the bytes of the procedure, trigger and view sources, of a
# two-line literal, of a literal holding a no-break space and a line separator and of the
# quoted name, and every table's rows; a difference fails the run.
# With SERVER=1 both run through a private Firebird server on 127.0.0.1
# (scripts/fb-test-server.sh), started for the run and stopped at its end.
# Then, unless SPLIT=0, the split alone (run_script --split) of the script repeated to 50 MB and
# of 200,000 terminators in a row, beside the time reading the file took.
#   BUILD=build-x TABLES=40 ROWS=50 bench/script_bench.sh   (default build/)
#   SERVER=1 TABLES=40 ROWS=500 SPLIT=0 bench/script_bench.sh   (20,000 inserts via 127.0.0.1)
# CTest runs it small (TABLES=4 ROWS=5 RUNS=1 SPLIT=0) for the catalog check alone.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_script
TABLES=${TABLES:-40}
ROWS=${ROWS:-50}
RUNS=${RUNS:-3}
SPLIT=${SPLIT:-1}
SERVER=${SERVER:-0}

NBSP=$'\xc2\xa0'
LINE_SEPARATOR=$'\xe2\x80\xa8'

generate() {  # the script, on stdout
    echo "-- generated benchmark script; a ';' in a comment does not end a statement"
    echo "create domain d_name as varchar(40) not null;"
    echo "create domain d_amount as numeric(15,2) default 0;"
    echo "create domain d_note as varchar(200);"
    echo "create domain d_flag as smallint default 0 check (value in (0, 1));"
    echo "create table audit_log (id integer not null primary key, table_name varchar(31),"
    echo "  logged timestamp default current_timestamp);"
    echo "create sequence g_audit;"
    echo "create table notes (id integer, body varchar(40));"
    echo "insert into notes values (1, 'line one"
    echo "line two');"
    # Typed characters: a no-break space in a literal and in a quoted name, a line separator
    # in a literal.
    echo "insert into notes values (2, 'no-break${NBSP}space, line${LINE_SEPARATOR}separator');"
    echo "create table \"q${NBSP}name\" (id integer);"
    echo "insert into \"q${NBSP}name\" values (1);"
    echo "create exception e_negative 'amount below zero; refused';"
    echo "SET TERM ^ ;"
    echo "create procedure p_audit_count returns (n integer) as"
    echo "begin"
    echo "  select count(*) from audit_log into :n;"
    echo "  suspend;"
    echo "end^"
    echo "commit;^"
    echo "SET TERM ; ^"
    echo "set term ;; ;"
    echo "set term ; ;"
    # SET TERM naming no terminator goes back to ";": the inserts after it run one by one.
    echo "SET TERM ^ ;"
    echo "create procedure p_notes_count returns (n integer) as"
    echo "begin"
    echo "  select count(*) from notes into :n;"
    echo "end^"
    echo "SET TERM ^"
    echo "insert into notes values (3, 'after set term alone');"
    echo "insert into notes values (4, 'one by one');"
    local t r
    for t in $(seq "$TABLES"); do
        cat <<SQL

/* table $t; its trigger and procedure */
create table t$t (
  id integer not null primary key,
  name d_name,
  amount d_amount,
  flag d_flag,
  created timestamp,
  note d_note
);
create sequence g_t$t;
create index t${t}_name on t$t (name);
comment on table t$t is 'table $t; generated';
create exception e_t$t 'table $t: set term !! ; is no command here';
alter table t$t add constraint t${t}_amount check (amount < 1000000);
SET TERM !! ;
create trigger t${t}_bi for t$t active before insert position 0 as
begin
  if (new.id is null) then new.id = next value for g_t$t;
  if (new.amount < 0) then exception e_negative;
  insert into audit_log (id, table_name) values (next value for g_audit, 'T$t!');
end !!
create procedure p_t${t}_add (n integer) returns (total numeric(18,2)) as
  declare i integer = 0;
begin
  /* inner statements end in ';', and a single ! is no terminator: SET TERM ; !! */
  if (n != 0 and n < 0) then exception e_t$t;
  while (i < n) do
  begin
    insert into t$t (name, amount, note) values ('added ' || :i, :i * 1.5, 'a;b!!');
    i = i + 1;
  end
  select sum(amount) from t$t into :total;
end !!
SET TERM ; !!
create view v_t$t (name, amount) as select name, amount from t$t where flag = 0;
SQL
        for r in $(seq "$ROWS"); do
            echo "insert into t$t (name, amount, flag, created, note) values" \
                 "('row $r; of $t', $r.25, $((r % 2)), '2024-01-02 03:04:05'," \
                 "'it''s -- not a comment; $r');"
        done
        echo "update t$t set amount = amount + 1 where flag = 1;"
        echo "execute procedure p_t${t}_add 3;"
        echo "commit;"
    done
}

check_query() {  # one line per catalog count, the column count of every table, then its rows
    echo "select 'relations', count(*) from rdb\$relations where rdb\$system_flag = 0;"
    echo "select 'procedures', count(*) from rdb\$procedures;"
    echo "select 'triggers', count(*) from rdb\$triggers where coalesce(rdb\$system_flag, 0) = 0;"
    echo "select 'exceptions', count(*) from rdb\$exceptions where coalesce(rdb\$system_flag, 0) = 0;"
    echo "select 'domains', count(*) from rdb\$fields where rdb\$field_name starting with 'D_';"
    echo "select 'sequences', count(*) from rdb\$generators where coalesce(rdb\$system_flag, 0) = 0;"
    echo "select 'indices', count(*) from rdb\$indices where coalesce(rdb\$system_flag, 0) = 0;"
    echo "select 'constraints ' || trim(rdb\$constraint_type), count(*) from rdb\$relation_constraints"
    echo "  group by rdb\$constraint_type order by 1;"
    echo "select 'columns ' || trim(rdb\$relation_name), count(*) from rdb\$relation_fields"
    echo "  where coalesce(rdb\$system_flag, 0) = 0 group by rdb\$relation_name order by 1;"
    echo "select 'audit rows', count(*) from audit_log;"
    echo "select 'notes rows', count(*) from notes;"
    echo "select 'literal bytes', octet_length(body) from notes where id = 1;"
    echo "select 'typed literal bytes', octet_length(body) from notes where id = 2;"
    echo "select 'quoted name bytes', octet_length(trim(rdb\$relation_name)) from rdb\$relations"
    echo "  where rdb\$relation_name starting with 'q';"
    echo "select 'quoted name rows', count(*) from \"q${NBSP}name\";"
    echo "select 'procedure source bytes', sum(octet_length(rdb\$procedure_source)) from rdb\$procedures;"
    echo "select 'trigger source bytes', sum(octet_length(rdb\$trigger_source)) from rdb\$triggers"
    echo "  where coalesce(rdb\$system_flag, 0) = 0;"
    echo "select 'view source bytes', sum(octet_length(rdb\$view_source)) from rdb\$relations;"
    local t
    for t in $(seq "$TABLES"); do
        echo "select 't$t', count(*), sum(amount), max(note) from t$t;"
    done
}

# Line ends as a script written on Windows has them: the editor tab runs its lines with LF,
# as isql does.
generate | sed 's/$/\r/' > "$WORK/script.sql"
check_query > "$WORK/check.sql"
echo "script: $(wc -l < "$WORK/script.sql") lines, CR LF"

PREFIX=""  # what names a database file through the server
if [ "$SERVER" != 0 ]; then
    "$ROOT/scripts/fb-test-server.sh" start "$WORK/server" >/dev/null
    trap '"$ROOT/scripts/fb-test-server.sh" stop "$WORK/server"; rm -rf "$WORK"' EXIT
    source "$WORK/server/env"
    export ISC_PASSWORD=$VELMORA_TEST_FB_PASSWORD
    PREFIX="$VELMORA_TEST_FB_SERVER:"
    echo "through the server at $VELMORA_TEST_FB_SERVER"
fi

fresh() {  # an empty database at $1
    rm -f "$1"
    echo "create database '$PREFIX$1' default character set utf8;" | isql-fb -q >/dev/null
}

# Sets `took` to the wall seconds of the command, output dropped; runs in this shell, so that a
# failing run stops the benchmark.
time_of() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
}

best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

ours_best="" isql_best="" took=""
for _ in $(seq "$RUNS"); do
    fresh "$WORK/ours.fdb"
    fresh "$WORK/isql.fdb"
    time_of "$BUILD/bench/run_script" "$PREFIX$WORK/ours.fdb" "$WORK/script.sql"
    ours_best=$(best "$took" "$ours_best")
    time_of isql-fb -q -b "$PREFIX$WORK/isql.fdb" -i "$WORK/script.sql"
    isql_best=$(best "$took" "$isql_best")
done
awk -v o="$ours_best" -v f="$isql_best" \
    'BEGIN { printf "P3  run_script %.3f s  isql %.3f s  ratio %.2f (goal <= 1.10)\n", o, f, o / f }'

isql-fb -q "$PREFIX$WORK/ours.fdb" -i "$WORK/check.sql" > "$WORK/ours.txt"
isql-fb -q "$PREFIX$WORK/isql.fdb" -i "$WORK/check.sql" > "$WORK/isql.txt"
if [ -s "$WORK/ours.txt" ] && diff -q "$WORK/ours.txt" "$WORK/isql.txt" >/dev/null; then
    echo "catalogs and rows match: $(grep -c '^t[0-9]' "$WORK/ours.txt") tables compared"
    grep -E '^(relations|procedures|triggers|exceptions|domains|sequences|indices|audit rows|literal bytes|typed literal bytes|quoted name bytes|quoted name rows) ' "$WORK/ours.txt" |
        awk '{ n = $NF; $NF = ""; sub(/ +$/, ""); printf "%s%s %s", (NR > 1 ? ", " : ""), $0, n }
             END { print "" }'
else
    echo "catalogs differ:" >&2
    diff "$WORK/ours.txt" "$WORK/isql.txt" >&2 || true
    exit 1
fi

if [ "$SPLIT" != 0 ]; then
    cp "$WORK/script.sql" "$WORK/big.sql"
    while [ "$(stat -c %s "$WORK/big.sql")" -lt 52428800 ]; do
        cat "$WORK/big.sql" "$WORK/big.sql" > "$WORK/bigger.sql"
        mv "$WORK/bigger.sql" "$WORK/big.sql"
    done
    # The script is ASCII, so a cut anywhere leaves valid text (its last statement cut short).
    head -c 52428800 "$WORK/big.sql" > "$WORK/bigger.sql"
    mv "$WORK/bigger.sql" "$WORK/big.sql"
    head -c 200000 /dev/zero | tr '\0' ';' > "$WORK/terminators.sql"
    echo "P3s split, $(($(stat -c %s "$WORK/big.sql") / 1048576)) MB script:" \
        "$("$BUILD/bench/run_script" --split "$WORK/big.sql")"
    echo "P3s split, 200,000 terminators in a row:" \
        "$("$BUILD/bench/run_script" --split "$WORK/terminators.sql")"
fi
