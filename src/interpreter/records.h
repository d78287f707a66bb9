// The records a compiled program is made of, and how they are created and freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interpreter/data_rec.h"
#include "interpreter/owning_list.h"

struct Tuser_fun;
struct Tnode_rec;
struct Tvalue_rec;
struct Tsql_rec;  // select object
struct Tcmd_rec;  // command object
struct Tprc_rec;  // call object

// One token. Tokens of a parenthesised group hang on the token before the "(".
// The one-byte fields stand first, where they fill the bases' padding.
struct Tstatement_rec : Tdata_rec, OwnedRecord {
    std::uint8_t synthetic = 0;  // inserted by the parser; never written into SQL text
    std::int32_t line = 0;    // 1-based
    std::int32_t column = 0;  // 1-based, in characters
    Tstatement_rec* prior = nullptr;
    Tstatement_rec* next = nullptr;
    Tstatement_rec* child = nullptr;   // first token of its child group
    Tstatement_rec* parent = nullptr;  // the token whose child group this token heads
    Tvalue_rec* compiled = nullptr;
    Tnode_rec* sub_select = nullptr;
    // The expression chain: the compiler rewires these without disturbing the source order.
    Tstatement_rec* expr_prior = nullptr;
    Tstatement_rec* expr_next = nullptr;
};

struct Tbranch_rec : OwnedRecord {
    Tnode_rec* condition = nullptr;
    Tnode_rec* then_node = nullptr;
    Tnode_rec* else_node = nullptr;
};

struct Tloop_rec : OwnedRecord {
    Tnode_rec* condition = nullptr;  // the selector node for case..of
    Tnode_rec* body = nullptr;       // the first "when" node for case..of
};

struct Tvar_rec;
struct Tsql_var;

struct Tnode_rec : OwnedRecord {
    std::uint8_t kind = 0;
    std::uint8_t bound = 0;  // once set, the variable list belongs to the program's lists
    std::int32_t line = 0;
    Tstatement_rec* first_token = nullptr;
    Tstatement_rec* last_token = nullptr;
    Tbranch_rec* branch = nullptr;
    Tloop_rec* loop = nullptr;
    Tsql_rec* select_object = nullptr;
    Tcmd_rec* command_object = nullptr;
    Tprc_rec* call_object = nullptr;
    Tnode_rec* next = nullptr;
    Tnode_rec* first_child = nullptr;
    Tnode_rec* parent = nullptr;
    Tvar_rec* variables = nullptr;
    Tvalue_rec* compiled = nullptr;
    Tsql_var* arguments = nullptr;
};

// One operand of an expression record: taken from its sub-select, else its subtree, else its
// variable, else its literal value; an operand with none of them is an untyped null. Most
// operands are no literal, so the value is held apart rather than in every operand.
struct Toperand {
    Tnode_rec* sub_select = nullptr;
    Tvalue_rec* subtree = nullptr;
    Tvar_rec* variable = nullptr;
    std::unique_ptr<Tdata_rec> literal;  // a literal, a type read from a type word, a word
};

struct Tvalue_rec : OwnedRecord {
    std::uint8_t operator_code = 24;  // 24 = none
    Toperand operands[3];  // left, right, and the upper bound of "between"
    std::string call_name;
};

struct Tvar_rec : Tdata_rec, OwnedRecord {
    std::uint8_t out_flag = 0;
    std::uint8_t default_type = TypeCode::Var;  // 8 no default, 11 null
    // -1 not bound; 0 bound, not declared in this run; 1 declared; 2 deallocated.
    std::int32_t cursor_state = -1;
    Tvar_rec* next = nullptr;
    Tdata_rec* out_target = nullptr;  // the caller's value an OUT parameter is copied into
    Tnode_rec* cursor_node = nullptr;
    std::string name;          // with its "@"
    std::string alias;         // ":" and the name, as bound into SQL text
    std::string display_text;  // shown beside the name by the debugger's grids
    std::string default_text;
    Tnode_rec* declaring_node = nullptr;
};

struct Tsql_var : Tdata_rec, OwnedRecord {
    std::int32_t ordinal = 0;
    std::string name;
    Tsql_var* next = nullptr;
    std::uint8_t out_flag = 0;
};

// A string literal (kind 3) or comment (kind 4) found before tokenizing.
struct Tstr_rec : OwnedRecord {
    std::uint8_t kind = 3;
    std::int32_t start_line = 0;
    std::int32_t end_line = 0;  // 0 while open
    std::int32_t start_position = 0;
    std::int32_t end_position = 0;
    std::int32_t start_column = 0;
    std::int32_t end_column = 0;
    Tstr_rec* next = nullptr;
    Tstr_rec* previous = nullptr;
    std::string text;
};

struct Topr_rec : OwnedRecord {
    std::int32_t position = 0;
    std::int32_t length = 0;
    std::uint8_t operator_code = 0;
    Topr_rec* next = nullptr;
};

struct Tnum_rec : OwnedRecord {
    std::int32_t position = 0;
    std::int32_t length = 2;
    std::uint8_t index = 0;  // 0-9 "+0".."+9", 10-19 "-0".."-9"
    Tnum_rec* next = nullptr;
};

// --- creation: each record is registered in its program and counted ---
Tnode_rec* NewNode(Tuser_fun* program, std::uint8_t kind);
Tbranch_rec* NewBranch(Tuser_fun* program);
Tloop_rec* NewLoop(Tuser_fun* program);
Tvalue_rec* NewValue(Tuser_fun* program);
// Before set: the new variable goes in front of the neighbour; otherwise it becomes the
// neighbour's next.
Tvar_rec* NewVar(Tuser_fun* program, Tvar_rec* neighbour, bool before);
Tsql_var* NewSqlVar(Tuser_fun* program);

// --- walking a variable chain (a program's variables, an argument list) ---
// The element at a 0-based position; null past the chain's end.
Tvar_rec* ChainElement(Tvar_rec* chain, int index);
int ChainLength(const Tvar_rec* chain);

// --- freeing: a record that is absent or not registered in the program is left alone ---
void FreeNode(Tuser_fun* program, Tnode_rec* node);
void FreeNodeChain(Tuser_fun* program, Tnode_rec* node);
// Takes the child out of the parent's child list; raises when the parent has none.
void DetachChildNode(Tuser_fun* program, Tnode_rec* parent, Tnode_rec* child);
void FreeBranch(Tuser_fun* program, Tbranch_rec* branch);
void FreeLoop(Tuser_fun* program, Tloop_rec* loop);
void FreeValue(Tuser_fun* program, Tvalue_rec* value);
void FreeVar(Tuser_fun* program, Tvar_rec* variable);
void FreeVarChain(Tuser_fun* program, Tvar_rec* variable);
void FreeSqlVar(Tuser_fun* program, Tsql_var* entry);
void FreeSqlVarChain(Tuser_fun* program, Tsql_var* entry);
