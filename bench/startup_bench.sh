#!/usr/bin/env bash
# Start-up to the shown main window with 20 registered databases: a temporary program folder
# (bin/velmora, db/fb_master.fdb registering 20 databases whose files are not opened at start,
# ini/), the workbench started offscreen five times with VELMORA_EXIT_WHEN_SHOWN=1.
# Prints the program's own time from its start to the painted window, the wall time of the
# whole run (teardown included) and the peak resident memory; goals: < 500 ms and < 150 MB.
# Usage: bench/startup_bench.sh [build folder]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=5
DATABASES=20
GOAL_MS=500
GOAL_MB=150

cmake --build "$BUILD" --target velmora velmora_dbtool >/dev/null

FOLDER=$(mktemp -d)
trap 'rm -rf "$FOLDER"' EXIT
mkdir -p "$FOLDER/bin" "$FOLDER/db" "$FOLDER/ini"
# A copy, not a link: the program finds its folder from its own resolved path.
cp "$BUILD/bin/velmora" "$FOLDER/bin/"
cp "$ROOT/dist/ini/sys.ini" "$ROOT/dist/ini/lang.ini" "$FOLDER/ini/"
"$BUILD/tools/velmora_dbtool" create-master "$FOLDER/db/fb_master.fdb" "$ROOT/sql/fb_master.sql"
{
  for i in $(seq -w 1 "$DATABASES"); do
    echo "insert into databases values ('', 'db$i', '$FOLDER/data/db$i.fdb', 'SYSDBA', '', 'Y');"
  done
  echo "commit;"
} | isql-fb -q -user SYSDBA "$FOLDER/db/fb_master.fdb" >/dev/null
registered=$(echo "select count(*) from databases;" |
             isql-fb -q -user SYSDBA "$FOLDER/db/fb_master.fdb" | awk '$1 ~ /^[0-9]+$/ {print $1}')
if [ "$registered" != "$DATABASES" ]; then
  echo "the master database registers ${registered:-no} databases, not $DATABASES" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen VELMORA_EXIT_WHEN_SHOWN=1
best_shown="" best_wall="" peak_kb=0
for run in $(seq 1 "$RUNS"); do
  # A window that waits for the user (an error box) would never end the run.
  shown=$(/usr/bin/time -f '%e %M' -o "$FOLDER/time" timeout 60 "$FOLDER/bin/velmora" 2>/dev/null |
          sed -n 's/^shown after \([0-9]*\) ms$/\1/p')
  read -r wall kb <"$FOLDER/time"
  wall_ms=$(awk -v s="$wall" 'BEGIN { printf "%d", s * 1000 }')
  if [ -z "$shown" ]; then
    echo "run $run: the main window was not shown" >&2
    exit 1
  fi
  printf 'run %d: shown after %4d ms, whole run %4d ms, peak resident %6.1f MB\n' \
         "$run" "$shown" "$wall_ms" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
  [ -z "$best_shown" ] || [ "$shown" -lt "$best_shown" ] && best_shown=$shown
  [ -z "$best_wall" ] || [ "$wall_ms" -lt "$best_wall" ] && best_wall=$wall_ms
  [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
done
peak_mb=$(awk -v k="$peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')
echo "best of $RUNS: shown after $best_shown ms (goal < $GOAL_MS ms), whole run $best_wall ms;" \
     "peak resident $peak_mb MB (goal < $GOAL_MB MB)"
[ "$best_shown" -lt "$GOAL_MS" ] && [ "$peak_kb" -lt $((GOAL_MB * 1024)) ]
