// The compile chain of one program: lexing, parsing, checking and binding. It reaches the
// program registry and the SQL layer only through the interfaces of its context, so a syntax
// check (the editor, the fuzzer) runs it without the run time.
#pragma once

#include <cstdint>

#include "interpreter/fun_rec.h"
#include "interpreter/records.h"

class CalleeDirectory;
class SqlPreparer;

struct CompileContext {
    const CalleeDirectory* callees = nullptr;  // null: no word names a function or procedure
    SqlPreparer* sql = nullptr;                // null: SQL statements stay unprepared
    std::uint8_t textKind = TextKind::Program;
};

// Makes the system variables, then lexes, parses, checks and binds the program's source, which
// must have no compiled tree (ReleaseCompiled). The lexer's match chains and the source lines
// are freed whatever the outcome; a failure passes unchanged.
void CompileSource(Tuser_fun* program, const CompileContext& context);
