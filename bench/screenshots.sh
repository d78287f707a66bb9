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

# --- the highlighted editor tab: a Firebird script, then a program in msserver mode, then its
# caret past a line's end with the top-line hint of a scroll bar drag ---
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

# --- the program editor with bookmarks beside a breakpoint and a column block (Alt+drag) ---
# Its marks test saves the editor when VELMORA_SCREENSHOT_DIR is set.
shoot_code_editor_marks() {
  cmake --build "$BUILD" --target workbench_tests >/dev/null
  VELMORA_SCREENSHOT_DIR="$OUT" "$BUILD/tests/workbench_tests" \
    --gtest_filter='CodeEditorTest.BookmarksAndAColumnBlockShow' >/dev/null 2>&1
  echo "$OUT/code_editor_marks.png"
}

# --- an editor tab paused while debugging, then one with print output and two result pages ---
shoot_debug_tab() {
  cmake --build "$BUILD" --target screenshot_main >/dev/null
  "$BUILD/bench/screenshot_main" "$OUT" debug
}

# --- the object grid's popup menu (p_object) over two selected tables ---
shoot_object_popup() {
  cmake --build "$BUILD" --target screenshot_main >/dev/null
  "$BUILD/bench/screenshot_main" "$OUT" objects
}

# --- the script library window (F_script_library) after a run of some of its scripts, its
# import dialog, then the library in the main window's object grid with the popup "批量" open,
# then a library script's tab opened by "修改" ---
shoot_script_library() {
  cmake --build "$BUILD" --target screenshot_main >/dev/null
  "$BUILD/bench/screenshot_main" "$OUT" library
}

# --- the generator, exception and external-function dialogs (F_generator, F_exception,
# F_function) ---
# Their layout test saves each dialog when VELMORA_SCREENSHOT_DIR is set.
shoot_object_dialogs() {
  cmake --build "$BUILD" --target designers_tests >/dev/null
  VELMORA_SCREENSHOT_DIR="$OUT" "$BUILD/tests/designers_tests" \
    --gtest_filter='ObjectDialogsTest.TextsFitTheWindows' >/dev/null 2>&1
  echo "$OUT/f_generator.png"
  echo "$OUT/f_exception.png"
  echo "$OUT/f_function.png"
}

# --- the data page of a tab bound to a table, in edit state, with its popup; then with a
# column hidden and the header's column popup; then the data page and a result page holding a
# long text and a text of two lines ---
# Its layout tests save the page when VELMORA_SCREENSHOT_DIR is set.
shoot_data_page() {
  cmake --build "$BUILD" --target workbench_tests >/dev/null
  VELMORA_SCREENSHOT_DIR="$OUT" "$BUILD/tests/workbench_tests" \
    --gtest_filter='DataPageTest.EditStateFitsThePage:DataPageTest.TheHeaderHidesAndShowsColumns:DataPageTest.LongAndMultiLineTextsFitTheirColumns:EditorTabRunTest.AResultPageFitsLongAndMultiLineTexts' \
    >/dev/null 2>&1
  echo "$OUT/data_page.png"
  echo "$OUT/data_page_columns.png"
  echo "$OUT/data_page_long_text.png"
  echo "$OUT/result_page_long_text.png"
}

# --- the table designer (F_table) on a table with keys, indexes, foreign keys, a check and
# triggers: each page, then the script that recreates the table, then the completion popup
# over the designed table's columns after "new." in a trigger body ---
# Its page and completion tests save the window when VELMORA_SCREENSHOT_DIR is set.
shoot_table_designer() {
  cmake --build "$BUILD" --target designers_tests >/dev/null
  VELMORA_SCREENSHOT_DIR="$OUT" "$BUILD/tests/designers_tests" \
    --gtest_filter='TableDesignerWindow.PagesOfAFullTableAreFilled:TableDesignerWindow.TheCompletionPopupOffersTheGridColumnsAfterNewAndOld' \
    >/dev/null 2>&1
  for page in columns indexes foreign_keys checks triggers script completion; do
    echo "$OUT/f_table_$page.png"
  done
}

# --- the search, replace and confirmation dialogs; the about and donation dialogs ---
shoot_dialogs() {
  cmake --build "$BUILD" --target screenshot_main >/dev/null
  "$BUILD/bench/screenshot_main" "$OUT" dialogs
}

# --- the data-transfer wizard (F_data_tran): its source, its tables, the field mapping
# (F_data_tran_field), a transfer in progress and the finished log ---
shoot_data_transfer() {
  cmake --build "$BUILD" --target transfer_bench_screenshots >/dev/null
  ISC_USER=SYSDBA ISC_PASSWORD=${ISC_PASSWORD:-masterkey} \
    "$BUILD/bench/transfer_bench_screenshots" "$OUT"
}

# Every shoot_* function above runs, in name order.
for shot in $(declare -F | awk '$3 ~ /^shoot_/ {print $3}'); do
  "$shot"
done
