// The statement parser: builds the statement tree of a program from its token tree. Each
// statement routine takes the node to fill and the statement's first token and returns the
// token at which the statement ends (or null when the text ended).
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/records.h"

namespace fb {
class Connection;
}
struct Tuser_fun;

namespace NodeKind {
inline constexpr std::uint8_t Header = 0;
inline constexpr std::uint8_t Declaration = 1;
inline constexpr std::uint8_t Expression = 2;  // set, and every expression statement
inline constexpr std::uint8_t While = 3;
inline constexpr std::uint8_t If = 4;  // also each "when" of a case
inline constexpr std::uint8_t Select = 5;
inline constexpr std::uint8_t Command = 6;  // data-changing or DDL statement
inline constexpr std::uint8_t Exec = 7;
inline constexpr std::uint8_t CaseOf = 8;
inline constexpr std::uint8_t Block = 9;
inline constexpr std::uint8_t Open = 10;
inline constexpr std::uint8_t Fetch = 11;
inline constexpr std::uint8_t Close = 12;
inline constexpr std::uint8_t Deallocate = 13;
inline constexpr std::uint8_t Continue = 14;
inline constexpr std::uint8_t Break = 15;
inline constexpr std::uint8_t Return = 16;
inline constexpr std::uint8_t Exists = 17;
inline constexpr std::uint8_t Go = 18;
inline constexpr std::uint8_t SetOption = 19;
inline constexpr std::uint8_t AlterConstraint = 20;
inline constexpr std::uint8_t Print = 21;
inline constexpr std::uint8_t Goto = 22;
inline constexpr std::uint8_t Label = 23;
inline constexpr std::uint8_t Use = 24;
}  // namespace NodeKind

// What is being parsed; 5, 6 and 7 are the SQL contexts.
namespace StatementContext {
inline constexpr std::uint8_t Statement = 2;
inline constexpr std::uint8_t WhileCondition = 3;
inline constexpr std::uint8_t IfCondition = 4;
inline constexpr std::uint8_t Select = 5;
inline constexpr std::uint8_t Data = 6;
inline constexpr std::uint8_t ExecArguments = 7;
inline constexpr std::uint8_t CaseSelector = 8;
inline constexpr std::uint8_t ExistsOperand = 17;
}  // namespace StatementContext

// 8 while parsing starts; a procedure header sets 3, a function header 2. Copied into the
// program kind at the end of the parse.
extern std::uint8_t ParseKind;

// --- the frame ---
// Parses every top-level statement; sets the program's first node and program kind. On a
// failure the message becomes the program's error text and is raised again.
void ParseProgram(Tuser_fun* program);
Tstatement_rec* ParseStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                               bool nested, std::uint8_t context, fb::Connection* connection,
                               const std::string& terminator);
Tstatement_rec* ScanExpressionStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                        bool nested, std::uint8_t context,
                                        fb::Connection* connection, const std::string& terminator);
Tstatement_rec* ParseBlock(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* begin,
                           fb::Connection* connection);

// --- statement forms ---
Tstatement_rec* ParseIf(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                        fb::Connection* connection);
Tstatement_rec* ParseWhen(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                          fb::Connection* connection);
Tstatement_rec* ParseWhile(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                           fb::Connection* connection);
Tstatement_rec* ParseCaseOf(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                            fb::Connection* connection);
Tstatement_rec* ParseSelect(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                            bool nested, fb::Connection* connection);
Tstatement_rec* ParseOpen(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token);
Tstatement_rec* ParseFetch(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token);
Tstatement_rec* ParseClose(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token);
Tstatement_rec* ParseDeallocate(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token);
Tstatement_rec* ParseDataStatement(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                   fb::Connection* connection);
Tstatement_rec* ParseExec(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                          fb::Connection* connection);
Tstatement_rec* ParseSet(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                         fb::Connection* connection);
Tstatement_rec* ParseExists(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                            fb::Connection* connection);
Tstatement_rec* ParseCreateAlter(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                 fb::Connection* connection);

// --- table, view, index and constraint statements ---
// create|alter table and create|alter view: DDL commands whose words are edited into
// Firebird's dialect; the token at which the statement ends.
Tstatement_rec* ParseTableStatement(Tuser_fun* program, Tnode_rec* node,
                                    Tstatement_rec* createOrAlter, fb::Connection* connection);
Tstatement_rec* ParseViewStatement(Tuser_fun* program, Tnode_rec* node,
                                   Tstatement_rec* createOrAlter, fb::Connection* connection);
// One table constraint from its first word ("constraint" when named): its last token. A word
// that begins no constraint comes back unread.
Tstatement_rec* ParseConstraints(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token,
                                 bool named);
// The column list of a key or reference after the token: the token that owns the list.
Tstatement_rec* ParseIndexColumns(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* token);
// One "on delete|update" rule after the current token: its last token, or the current one
// when no rule follows.
Tstatement_rec* ParseReferentialRule(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* current);
// Removes "[" and "]"; empties asc, desc and clustered.
void CleanDdlWord(Tstatement_rec* token);

// --- declarations, headers and type names ---
Tstatement_rec* ParseDeclarations(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                                  fb::Connection* connection);
Tstatement_rec* ParseVar(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword);
Tstatement_rec* ParseDeclare(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* keyword,
                             fb::Connection* connection);
// The token after the header (where the body begins), or null.
Tstatement_rec* ParseHeader(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* createOrAlter,
                            fb::Connection* connection);
Tstatement_rec* ParseParams(Tuser_fun* program, Tnode_rec* header, Tstatement_rec* first,
                            fb::Connection* connection);
// One type word (or, where a constant is allowed, a literal) into a value.
void ParseTypeName(const Tstatement_rec* token, bool constantRequired, Tdata_rec& out);
// The text that writes a bound variable into SQL with its type.
void ParamCastText(const std::string& parameterText, const Tvar_rec* variable, std::string& out);
// Copies output parameters back to the values they were bound to.
void CopyOutValues(Tuser_fun* program, Tvar_rec* variables);
