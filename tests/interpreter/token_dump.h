// A compact text form of a token tree for comparing with expected texts in tests.
#pragma once

#include <string>

#include "interpreter/user_fun.h"
#include "platform/rtl/float_text.h"

namespace token_dump {

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "'";
}

inline std::string literalValue(const Tstatement_rec& t) {
    if (t.token_kind != 26) return "";
    switch (t.type_code) {
        case 4:
        case 5:
            return " =" + rtl::floatToText(t.number_value);
        case 6:
            return t.bool_value ? " =true" : " =false";
        default:
            return "";
    }
}

// Links a token must have inside its group; the lexer keeps both chains identical.
inline std::string linkFaults(const Tuser_fun& program, const Tstatement_rec& t,
                              const Tstatement_rec* owner) {
    std::string faults;
    if (!program.token_records.contains(&t)) faults += " !freed";
    if (t.next && t.next->prior != &t) faults += " !next";
    if (t.expr_next != t.next || t.expr_prior != t.prior) faults += " !expr";
    if (t.parent != (t.prior ? nullptr : owner)) faults += " !parent";
    if (t.child && t.child->parent != &t) faults += " !child";
    return faults;
}

inline void dumpGroup(const Tuser_fun& program, const Tstatement_rec* first,
                      const Tstatement_rec* owner, int depth, std::string& out) {
    for (const Tstatement_rec* t = first; t; t = t->next) {
        out += std::string(depth * 2, ' ') + std::to_string(t->token_kind) + ":" +
               std::to_string(t->type_code) + " " + quoted(t->text) + " " +
               std::to_string(t->line) + ":" + std::to_string(t->column) + literalValue(*t) +
               (t->null_flag ? " null" : "") + (t->synthetic ? " syn" : "") +
               linkFaults(program, *t, owner) + "\n";
        if (t->child) dumpGroup(program, t->child, t, depth + 1, out);
    }
}

// One line per token: indentation by group depth, kind:type, text, line:column, the value of
// number and bool literals, "null" for a set null flag, "syn" for synthetic tokens, and "!..."
// for any broken link. The head token is checked and left out.
inline std::string DumpTokens(const Tuser_fun& program, const Tstatement_rec* head) {
    if (!head) return "(none)\n";
    std::string out;
    if (head->token_kind != 24 || !head->text.empty() || head->prior || head->parent ||
        (head->next && head->next->prior != head))
        out += "!head\n";
    dumpGroup(program, head->next, nullptr, 0, out);
    return out;
}

}  // namespace token_dump
