#!/usr/bin/env bash
# Peak memory and time of opening workbooks that are small on disk and large once read or shown
# (number formats of millions of characters among them), an ordinary sheet of 8.3 million
# numbers, and ordinary workbooks of other programs, each cell shown as the transfer shows it:
#   bench/workbook_memory.sh [OPEN]   BUILD: the build folder (default build/)
# OPEN is the program that opens them (default BUILD/bench/workbook_open), to measure another
# build's reader against this one.
# Goals: each hostile file opens, or is refused with a message, within 256 MB and 5 s (the
# files of number formats, a million cells of a cell's longest text under 255 '@' among them,
# within 256 MB and 10 s); the sheet of numbers within 1 GB. The files are made by
# make_hostile_workbooks.py into a temporary folder. An open that takes more than a minute (an
# older reader on a hostile file) is stopped and shown as such.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh" workbook_open
OPEN=${1:-$BUILD/bench/workbook_open}
/usr/bin/python3 "$ROOT/tests/platform/office/make_hostile_workbooks.py" "$WORK" --deeper --numbers \
    --texts --ordinary

printf '%-22s %10s %12s  %s\n' file "seconds" "peak MB" "result"
for name in shared_string.xlsx shared_string.xls empty_elements.xlsx many_sheets.xlsx \
            long_sheets.xlsx empty_strings.xlsx nested_runs.xlsx unclosed.xlsx \
            unclosed_deeper.xlsx long_format.xlsx long_formats.xlsx fifteen_styles.xlsx \
            zeros_format.xlsx text_format.xlsx many_formats.xlsx long_format.xls \
            zeros_at_limit.xlsx text_at_limit.xlsx text_million.xlsx numbers.xlsx \
            ordinary.xlsx ordinary.xls; do
    out=$( { /usr/bin/time -v timeout 60 "$OPEN" "$WORK/$name" 2>"$WORK/time.txt"; } || true)
    [ -n "$out" ] || out=": stopped after 60 s"
    peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$WORK/time.txt")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$WORK/time.txt")
    printf '%-22s %10s %12s  %s\n' "$name" "$wall" "$peak" "${out#*: }"
done
