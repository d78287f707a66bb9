#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer + AddressSanitizer) and runs it.
#   bench/fuzz.sh [target] [seconds] [processes]   (default compile_fuzz, 60 seconds, 1 process)
# Targets: compile_fuzz (program texts), workbook_fuzz (whole .xlsx/.xls files),
# sheet_xml_fuzz (worksheet XML inside a fixed package), number_format_fuzz (format codes),
# script_split_fuzz (Firebird scripts split at their terminators).
# With more than one process libFuzzer's fork mode runs them side by side and goes on after a
# crash. Crashing inputs land in bench/fuzz/crashes/; each one belongs in a regression test
# (tests/interpreter/bad_input_test.cpp for the compiler, tests/platform/office for workbooks).
# VELMORA_FUZZ_VERBOSE=1 build-fuzz/bench/compile_fuzz FILE... prints how each file compiles.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-fuzz"
TARGET=compile_fuzz
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
  TARGET=$1
  shift
fi
SECONDS_TO_RUN=${1:-60}
PROCESSES=${2:-1}
# clang brings libFuzzer; the project's own build uses gcc and does not need it.
if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get install -y --no-install-recommends clang libclang-rt-14-dev >/dev/null
fi
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DVELMORA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target "$TARGET"
mkdir -p "$ROOT/bench/fuzz/crashes"
# Each target keeps its seeds in bench/fuzz/<corpus>; the run's finds stay in the build folder.
case "$TARGET" in
  compile_fuzz) SEEDS="$ROOT/bench/fuzz/corpus" ;;
  *) SEEDS="$ROOT/bench/fuzz/${TARGET%_fuzz}_corpus" ;;
esac
CORPUS="$BUILD/${TARGET}_corpus"
mkdir -p "$CORPUS"
cp -n "$SEEDS"/* "$CORPUS/" 2>/dev/null || true

# The words and signs the lexer and parser react to, so that mutations reach the statement
# forms instead of stopping at unknown words.
DICTIONARY="$BUILD/compile_fuzz.dict"
{
  for word in use var declare exists begin end if then else while do select update delete \
    insert values create drop alter set case exec open fetch close deallocate print of when \
    continue break return exit for constraint go add primary goto procedure function returns \
    as out output cursor next from into union all table index nocount datefirst on off \
    int integer numeric decimal money float real varchar char nchar nvarchar bit bool date \
    datetime array text blob day month year is not like in between and or null true false \
    len cast dateadd getdate p_demo f_calc raiserror; do
    printf '"%s"\n' "$word"
  done
  for sign in '(' ')' ',' ';' ':' ':=' '=' '<>' '>=' '<=' '+' '-' '*' '/' '||' "'" "''" \
    '--' '//' '/*' '*/' '@' '#' 'n\x27' '\x0d\x0a' '1e-5' '-1' '+2' '.'; do
    printf '"%s"\n' "$sign"
  done
} >"$DICTIONARY"

OPTIONS=(-max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048
  -artifact_prefix="$ROOT/bench/fuzz/crashes/$TARGET-")
if [ "$TARGET" = compile_fuzz ]; then
  OPTIONS+=(-max_len=4096 -dict="$DICTIONARY")
else
  # Workbooks are bigger than program texts; the seeds are real files of a few KB.
  OPTIONS+=(-max_len=65536)
fi
if [ "$PROCESSES" -gt 1 ]; then
  OPTIONS+=(-fork="$PROCESSES" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
"$BUILD/bench/$TARGET" "$CORPUS" "${OPTIONS[@]}"
