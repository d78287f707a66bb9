#!/usr/bin/env bash
# Renders windows offscreen to PNG files for a look at their layout and Chinese texts.
# Usage: bench/screenshots.sh [build folder] [output folder]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=${2:-$BUILD/screenshots}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
export QT_QPA_PLATFORM=offscreen

# --- the database registration dialog (F_database) ---
# Its layout test saves the window when VELMORA_SCREENSHOT_DIR is set.
shoot_f_database() {
  cmake --build "$BUILD" --target workbench_tests >/dev/null
  VELMORA_SCREENSHOT_DIR="$OUT" "$BUILD/tests/workbench_tests" \
    --gtest_filter='FDatabaseTest.TextsFitTheWindow' >/dev/null
  echo "$OUT/f_database.png"
}

# --- the main window (F_main) ---
# A temporary program folder whose master database registers a fixture database; the window
# connects it and shows its tables, then an editor tab runs a select.
shoot_f_main() {
  cmake --build "$BUILD" --target screenshot_main >/dev/null
  "$BUILD/bench/screenshot_main" "$OUT"
}

# --- the completion popup over a table's columns after "c." in an editor ---
# Its layout test saves the editor with the popup when VELMORA_SCREENSHOT_DIR is set.
shoot_completion_popup() {
  cmake --build "$BUILD" --target workbench_tests >/dev/null
  VELMORA_SCREENSHOT_DIR="$OUT" "$BUILD/tests/workbench_tests" \
    --gtest_filter='CompletionPopupTest.ColumnsWithTheirTypesFitTheWindow' >/dev/null 2>&1
  echo "$OUT/completion_popup.png"
}

# --- the highlighted editor tab: a Firebird script, then a program in msserver mode ---
shoot_highlighted_editor() {
  cmake --build "$BUILD" --target screenshot_main >/dev/null
  "$BUILD/bench/screenshot_main" "$OUT" editor
}

# --- the program editor paused on a line, with two breakpoints ---
# Its gutter test saves the editor when VELMORA_SCREENSHOT_DIR is set.
shoot_code_editor() {
  cmake --build "$BUILD" --target workbench_tests >/dev/null
  VELMORA_SCREENSHOT_DIR="$OUT" "$BUILD/tests/workbench_tests" \
    --gtest_filter='CodeEditorTest.BreakpointsAndExecutionLineFitTheGutter' >/dev/null 2>&1
  echo "$OUT/code_editor.png"
}

# Every shoot_* function above runs, in name order.
for shot in $(declare -F | awk '$3 ~ /^shoot_/ {print $3}'); do
  "$shot"
done
