// Lexical analyzer: string literals and comments, pattern scans, and the token tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/fun_rec.h"
#include "interpreter/records.h"
#include "interpreter/token_list.h"
#include "interpreter/vocabulary.h"

// Positions are counted in characters. A position's absolute form counts every line as
// followed by CR LF: the sum of (length + 2) over the earlier lines, plus the 1-based column.

// What the lexer asks of the program registry about names.
class CalleeDirectory {
public:
    virtual ~CalleeDirectory() = default;
    // 1 built-in function, 2 procedure (built-in, or a compiled program that is neither a
    // function nor a stored procedure), 0 anything else.
    virtual int ClassifyCallee(const std::string& name) const = 0;
    virtual bool IsKnownProgram(const std::string& name) const = 0;
};

struct LexContext {
    const CalleeDirectory* callees = nullptr;  // null: no word names a procedure or program
    std::uint8_t textKind = TextKind::Program;
};

// Runs the four passes over the program's source lines, which it lower-cases in place, and
// stores the three match chains and the head token in the program. Null for an empty text. On
// a failure the message is also the program's error text; the chains built so far stay in the
// program, which frees them with its other records.
Tstatement_rec* LexProgram(Tuser_fun* program, const LexContext& context);

// The scanned form of the text: every line followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

// Each pass stores the first record of its chain in the program as soon as it exists. The
// tokenizer moves each literal's text into its token, leaving the range's text empty.
Tstr_rec* ScanLiterals(Tuser_fun* program, const std::vector<std::string>& lines);
Tnum_rec* ScanSignedDigits(Tuser_fun* program, std::string_view text, Tstr_rec* ranges);
Topr_rec* ScanOperators(Tuser_fun* program, std::string_view text, Tstr_rec* ranges);
Tstatement_rec* Tokenize(Tuser_fun* program, const std::vector<std::string>& lines,
                         Topr_rec* operators, const LexContext& context, Tnum_rec* signs,
                         Tstr_rec* ranges);

// Classifies a token of kind 24 in place; leaves any other token alone.
void ClassifyWord(Tuser_fun* program, Tstatement_rec* token, const LexContext& context);

// The record covering an absolute position, first in chain order.
Tstr_rec* FindLiteralRange(Tstr_rec* first, int position);
Topr_rec* FindOperatorMatch(Topr_rec* first, int position);
Tnum_rec* FindSignDigitMatch(Tnum_rec* first, int position);

// New records are appended behind the given one. Freeing unregisters; the program's sweep
// returns the memory. A literal range is also taken out of its chain; the other two chains
// are singly linked, so only their first record or a whole chain is freed.
Tstr_rec* NewLiteralRange(Tuser_fun* program, Tstr_rec* previous);
Topr_rec* NewOperatorMatch(Tuser_fun* program, Topr_rec* previous);
Tnum_rec* NewSignDigitMatch(Tuser_fun* program, Tnum_rec* previous);
void FreeLiteralRange(Tuser_fun* program, Tstr_rec* range);
void FreeOperatorMatch(Tuser_fun* program, Topr_rec* match);
void FreeSignDigitMatch(Tuser_fun* program, Tnum_rec* match);
void FreeLiteralRanges(Tuser_fun* program, Tstr_rec* first);
void FreeOperatorMatches(Tuser_fun* program, Topr_rec* first);
void FreeSignDigitMatches(Tuser_fun* program, Tnum_rec* first);
