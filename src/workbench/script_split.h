// Splitting a script into statements at its terminator, SET TERM lines changing the terminator,
// and telling what kind of statement a text is. No widgets: the runner and tests call it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "workbench/script_runner.h"

// One statement of a script, trimmed of blanks: never blank, never only comments.
struct ScriptStatement {
    std::u16string text;
    int start = 0;  // 0-based character offsets in the whole text, end exclusive
    int end = 0;
    bool operator==(const ScriptStatement&) const = default;
};

// The statements of the selection (of the whole text without one), in order. A terminator
// inside a quoted string, a quoted identifier or a comment does not end a statement; a
// recognised SET TERM line ends the statement before it and is itself never a statement.
std::vector<ScriptStatement> SplitScript(const ScriptSource& source);

// What the runner does with a statement, from its first words (comments skipped, ASCII case
// ignored): DDL is committed at once when the script commits DDL; a plain COMMIT or ROLLBACK
// (optionally followed by WORK, and by the ";" a script under another terminator leaves after
// it) ends the work so far.
enum class StatementKind { Ddl, Commit, Rollback, Other };
StatementKind ClassifyStatement(std::string_view sql);
