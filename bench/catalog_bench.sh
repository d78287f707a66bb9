#!/usr/bin/env bash
# Connecting a database of 5,000 tables and opening its catalog datasets, as the object tree's
# double-click does; goal 500 ms. The fixture is made once (about 20 s) and kept in the build
# folder. Usage: bench/catalog_bench.sh [build folder] [tables]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
TABLES=${2:-5000}
FIXTURE="$BUILD/bench/catalog_$TABLES.fdb"

cmake --build "$BUILD" --target catalog_fixture catalog_bench >/dev/null
if [ ! -f "$FIXTURE" ]; then
  "$BUILD/bench/catalog_fixture" "$FIXTURE.part" "$TABLES"
  mv "$FIXTURE.part" "$FIXTURE"
fi
QT_QPA_PLATFORM=offscreen "$BUILD/bench/catalog_bench" "$FIXTURE" 5 2>/dev/null
