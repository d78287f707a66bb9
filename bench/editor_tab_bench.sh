#!/usr/bin/env bash
# An editor tab against the headless runner on the same programs: 100,000 printed lines on the
# message page, a 100,000-row select on a result page (goal: at most 2x run_program), and
# stepping 1,000 statements with the debugger (goal: under 5 ms a step).
# Usage: bench/editor_tab_bench.sh        (BUILD=folder, RUNS=n; default build/, 3)
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" editor_tab_run
cmake --build "$BUILD" --target run_program >/dev/null
RUNS=${RUNS:-3}
export QT_QPA_PLATFORM=offscreen
DB="$WORK/tab.fdb"
cp "$BUILD/db/fb_master.fdb" "$DB"
printf 'declare @i int = 0\nwhile @i < 100000\nbegin\n  insert into rows100k values (@i, %s)\n  set @i = @i + 1\nend\n' "'row'" > "$WORK/fill.txt"

cat > "$WORK/print.txt" <<'PROGRAM'
declare @i int = 0
while @i < 100000
begin
  print @i
  set @i = @i + 1
end
PROGRAM
printf 'select id, name from rows100k\n' > "$WORK/select.txt"
cat > "$WORK/steps.txt" <<'PROGRAM'
declare @i int = 0, @s int = 0
while @i < 100000
begin
  set @s = @s + @i
  set @i = @i + 1
end
PROGRAM

# The rows the select reads, made once.
echo "create table rows100k (id integer, name varchar(40));" | isql-fb -q -user "$ISC_USER" -password "$ISC_PASSWORD" "$DB"
"$BUILD/bench/run_program" "$DB" "$WORK/fill.txt" >/dev/null

tab_seconds() {
    local best=""
    for _ in $(seq "$RUNS"); do
        local took
        took=$("$BUILD/bench/editor_tab_run" run "$DB" "$1" 2>/dev/null | tail -1)
        if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
    done
    echo "$best"
}

for case in print select; do
    headless=$(best_seconds "$BUILD/bench/run_program" "$DB" "$WORK/$case.txt")
    tab=$(tab_seconds "$WORK/$case.txt")
    awk -v c="$case" -v h="$headless" -v t="$tab" \
        'BEGIN { printf "%-7s run_program %.3f s (whole process)  editor tab %.3f s (the run)  ratio %.2f\n", c, h, t, t / h }'
done
step=$("$BUILD/bench/editor_tab_run" step "$DB" "$WORK/steps.txt" 1000 2>/dev/null | tail -1)
echo "stepping 1,000 statements: $step ms a step"
