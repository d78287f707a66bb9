// The compile chain: lexer, parser, checks and binder, run over one program's source.
#include "interpreter/compile_source.h"

#include <string>
#include <vector>

#include "interpreter/binder.h"
#include "interpreter/expression_depth.h"
#include "interpreter/lexer.h"
#include "interpreter/parser.h"
#include "interpreter/user_fun.h"
#include "interpreter/variables.h"

namespace {

// The lexer's match chains serve only the compile; the tokens stay.
void freeLexerMatches(Tuser_fun* program) {
    FreeLiteralRanges(program, program->literal_ranges);
    FreeOperatorMatches(program, program->operator_matches);
    FreeSignDigitMatches(program, program->sign_digit_matches);
    program->literal_ranges = nullptr;
    program->operator_matches = nullptr;
    program->sign_digit_matches = nullptr;
}

// The lines serve only the lexer, which splits them from the source again at every compile:
// a long text need not stay twice while the statements are built and run.
void freeSourceLines(Tuser_fun* program) { std::vector<std::string>().swap(program->source_lines); }

}  // namespace

void CompileSource(Tuser_fun* program, const CompileContext& context) {
    try {
        // The binder binds "@@rowcount" and its kin like any declared variable.
        InitSystemVars(program, true);
        LexProgram(program, LexContext{context.callees, context.textKind});
        freeSourceLines(program);
        ParseProgram(program);
        ValidateNodes(program);
        BindNodes(program, program->first_node, BindContext{context.callees, context.sql});
        CheckExpressionDepths(program);
    } catch (...) {
        freeSourceLines(program);
        freeLexerMatches(program);
        throw;
    }
    freeLexerMatches(program);
}
