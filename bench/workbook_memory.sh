#!/usr/bin/env bash
# Peak memory and time of opening workbooks that are small on disk and large once read, an
# ordinary sheet of 8.3 million numbers, and ordinary workbooks of other programs:
#   bench/workbook_memory.sh          BUILD: the build folder (default build/)
# Goals: each hostile file opens, or is refused with a message, within 256 MB and 5 s; the
# sheet of numbers within 1 GB. The files are made by make_hostile_workbooks.py into a
# temporary folder.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" workbook_open
/usr/bin/python3 "$ROOT/tests/platform/office/make_hostile_workbooks.py" "$WORK" --numbers --ordinary

printf '%-22s %10s %12s  %s\n' file "seconds" "peak MB" "result"
for name in shared_string.xlsx shared_string.xls empty_elements.xlsx numbers.xlsx \
            ordinary.xlsx ordinary.xls; do
    out=$( { /usr/bin/time -v "$BUILD/bench/workbook_open" "$WORK/$name" 2>"$WORK/time.txt"; } || true)
    peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$WORK/time.txt")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$WORK/time.txt")
    printf '%-22s %10s %12s  %s\n' "$name" "$wall" "$peak" "${out#*: }"
done
