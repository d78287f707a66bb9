#!/usr/bin/env bash
# Peak memory and time of the interpreter over many calls, on a fresh embedded database:
#   M1  1,000,000 calls of the built-in upper() in a while loop
#   M2  100,000 calls of a function stored in p_object (parameters, a local, built-in calls)
#   T1, T2  2,000 and 8,000 appends of 1 KB to a text (set @s = @s + @k): time must grow
#       linearly with the appends
#   C1  compiling a program of 100,000 statements (1.6 MB): bytes per statement over an empty
#       program's peak (goal: under 1 KB)
#   C2  compiling a 10 MB string literal: that peak over an empty program's, per byte of the
#       literal (goal: about 1)
#   C2c the same program compiled alone, as the editor's syntax check does (bench/syntax_check):
#       the compile's share of C2, without the copies the run makes of the value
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

appends() {  # the program appending $1 pieces of 1 KB to a text
    printf "declare @s varchar(10) = '', @k varchar(1024) = '%s', @i int = 0, @n int\n" \
        "$(head -c 1024 /dev/zero | tr '\0' 'x')"
    printf 'while @i < %s\nbegin\n  set @s = @s + @k\n  set @i = @i + 1\nend\n' "$1"
    printf 'set @n = len(@s)\nprint @n\n'
}
bench T1 "$(appends 2000)"
bench T2 "$(appends 8000)"

# Compile peaks over the peak of a program that declares one variable.
printf 'declare @i int = 0' > "$WORK/empty.prog"
emptyKb=$(peakKb "$BUILD/bench/run_program" "$DB" "$WORK/empty.prog")
compiled() {  # name, program file, what the growth is counted per, how many of them
    local kb
    "$BUILD/bench/run_program" "$DB" "$2" >/dev/null
    kb=$(peakKb "$BUILD/bench/run_program" "$DB" "$2")
    awk -v n="$1" -v k="$kb" -v e="$emptyKb" -v u="$3" -v c="$4" 'BEGIN {
        printf "%s  peak %.1f MB  %.0f bytes per %s\n", n, k / 1024, (k - e) * 1024 / c, u }'
}
{ echo 'declare @i int = 0'; for _ in $(seq 100000); do echo 'set @i = @i + 1'; done; } \
    > "$WORK/C1.prog"
compiled C1 "$WORK/C1.prog" statement 100000
{ echo 'declare @s varchar(10), @n int'
  printf "set @s = '%s'\n" "$(head -c 10000000 /dev/zero | tr '\0' 'y')"
  printf 'set @n = len(@s)\nprint @n\n'; } > "$WORK/C2.prog"
compiled C2 "$WORK/C2.prog" "literal byte" 10000000

cmake --build "$BUILD" --target syntax_check >/dev/null
"$BUILD/bench/syntax_check" "$WORK/C2.prog" >/dev/null
checkedEmptyKb=$(peakKb "$BUILD/bench/syntax_check" "$WORK/empty.prog")
checkedKb=$(peakKb "$BUILD/bench/syntax_check" "$WORK/C2.prog")
awk -v k="$checkedKb" -v e="$checkedEmptyKb" 'BEGIN {
    printf "C2c  peak %.1f MB  %.0f bytes per literal byte\n", k / 1024, (k - e) * 1024 / 10000000 }'
