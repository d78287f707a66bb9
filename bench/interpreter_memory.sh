#!/usr/bin/env bash
# Peak memory and time of the interpreter over many calls, on a fresh embedded database:
#   M1  1,000,000 calls of the built-in upper() in a while loop
#   M2  100,000 calls of a function stored in p_object (parameters, a local, built-in calls)
# A record freed at the end of a call returns its slot, so the peak must not grow with the
# number of calls. Prints the peak resident size (from /usr/bin/time -v) and the best of RUNS
# (3) wall times of each.   BUILD=build-x bench/interpreter_memory.sh   (default build/)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" run_program
DB="$WORK/memory.fdb"
echo "create database '$DB' default character set utf8;" | isql-fb -q >/dev/null
isql-fb -q "$DB" >/dev/null <<'SQL'
create table p_object (obj_name varchar(100) not null primary key, data blob sub_type text,
                       flag integer);
commit;
insert into p_object (obj_name, data, flag) values ('addup',
'create function addup(@a int, @b varchar(20)) returns int as
begin
  declare @x int = 0, @t varchar(40)
  set @x = @a
  set @t = upper(@b) + ''x''
  if @x > 10
    set @x = @x - 1
  return @x + len(@t)
end', 1);
commit;
SQL

RUNS=${RUNS:-3}
peakKb() {  # the peak resident size of one run of the command, in kilobytes
    /usr/bin/time -v "$@" 2>&1 >/dev/null |
        awk -F': ' '/Maximum resident set size/ { print $2 }'
}

bench() {  # name, program
    local name=$1 kb took
    printf '%s' "$2" > "$WORK/$name.prog"
    "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog" >/dev/null  # fails loudly on an error
    kb=$(peakKb "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog")
    took=$(best_seconds "$BUILD/bench/run_program" "$DB" "$WORK/$name.prog")
    awk -v n="$name" -v k="$kb" -v t="$took" \
        'BEGIN { printf "%s  peak %.1f MB  time %.3f s\n", n, k / 1024, t }'
}

bench M1 $'declare @i int = 0, @s varchar(20)\nwhile @i < 1000000\nbegin\n  set @s = upper(\'abc\')\n  set @i = @i + 1\nend\nprint @s'
bench M2 $'declare @i int = 0, @r int\nwhile @i < 100000\nbegin\n  set @r = addup(@i, \'abc\')\n  set @i = @i + 1\nend\nprint @r'
