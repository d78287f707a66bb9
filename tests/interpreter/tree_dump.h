// A compact text form of a statement tree, and of a node's expression chain, for comparing
// with expected texts in tests.
#pragma once

#include <string>

#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/lexer.h"
#include "interpreter/parser.h"
#include "interpreter/statement_objects.h"
#include "interpreter/token_dump.h"
#include "interpreter/user_fun.h"

namespace tree_dump {

inline std::string kindName(int kind) {
    static const char* const kNames[] = {
        "header",   "declare", "expr",   "while",  "if",    "select", "command",
        "exec",     "case",    "block",  "open",   "fetch", "close",  "deallocate",
        "continue", "break",   "return", "exists", "go",    "option", "constraint",
        "print",    "goto",    "label",  "use"};
    if (kind >= 0 && kind < static_cast<int>(std::size(kNames))) return kNames[kind];
    return "kind" + std::to_string(kind);
}

// 'text' with "*" for a synthetic token, then line:column; "-" for none.
inline std::string tokenText(const Tstatement_rec* t) {
    if (!t) return "-";
    return token_dump::quoted(t->text) + (t->synthetic ? "*" : "") + std::to_string(t->line) + ":" +
           std::to_string(t->column);
}

inline std::string objectFlags(const Tnode_rec& n) {
    std::string out;
    if (const Tsql_rec* s = n.select_object) {
        out += " sql";
        if (s->value_flag) out += " value";
        if (s->temporary_flag) out += " tmp";
    }
    if (const Tcmd_rec* c = n.command_object) {
        out += " cmd";
        if (c->temporary_create) out += " create#=" + c->temporary_name;
        if (c->temporary_drop) out += " drop#=" + c->temporary_name;
        if (c->temporary_flag) out += " tmp";
    }
    if (const Tprc_rec* p = n.call_object) out += " prc=" + p->program_name;
    if (n.bound) out += " bound";
    int variables = 0;
    for (const Tvar_rec* v = n.variables; v && variables < 1000; v = v->next) ++variables;
    if (variables) out += " vars=" + std::to_string(variables);
    return out;
}

// Links a node must have: registered, its expected parent, and a range unless it is a block
// or has children.
inline std::string nodeFaults(const Tuser_fun& program, const Tnode_rec& n,
                              const Tnode_rec* parent) {
    std::string faults;
    if (!program.nodes.contains(&n)) faults += " !freed";
    if (n.parent != parent) faults += " !parent";
    if (n.kind != 9 && !n.first_child && (!n.first_token || !n.last_token)) faults += " !range";
    return faults;
}

// The expression chain from the first token on: a placeholder shows as {kind} of its node, a
// group as (...) along its own chain, a string literal in quotes, "*" marks a synthetic token
// and [:=] an assignment.
inline std::string chainText(const Tstatement_rec* from, const Tstatement_rec* last, int& budget) {
    std::string out;
    const Tstatement_rec* t = from;
    for (; t && budget > 0; t = t->expr_next) {
        --budget;  // before descending, so a deep nest of groups ends too
        if (!out.empty()) out += " ";
        if (t->sub_select && t->token_kind == 26 && t->type_code == 8)
            out += "{" + kindName(t->sub_select->kind) + "}";
        else if (t->token_kind == 26 && t->type_code == 0)
            out += token_dump::quoted(t->text);  // a string literal
        else if (t->token_kind != 25)
            out += t->text;
        if (t->synthetic) out += "*";
        if (t->token_kind == 22) out += "[:=]";
        if (t->child) {
            out += "(" + chainText(t->child, nullptr, budget) + ")";
            if (t->child->parent != t) out += "!parent";
        } else if (t->token_kind == 25) {
            out += "()";
        }
        if (t == last) return out;
    }
    if (last) out += " !unreached";
    return out;
}

inline std::string DumpRange(const Tnode_rec* node) {
    if (!node || !node->first_token) return "-";
    int budget = 10000;
    return chainText(node->first_token, node->last_token, budget);
}

struct Dumper {
    const Tuser_fun& program;
    bool withRanges = false;
    std::string out;
    int lines = 0;  // a cycle of links must not hang a test

    void chain(const Tnode_rec* first, const Tnode_rec* parent, int depth, const char* label) {
        for (const Tnode_rec* n = first; n && lines < 10000; n = n->next)
            node(*n, parent, depth, label);
    }

    void node(const Tnode_rec& n, const Tnode_rec* parent, int depth, const char* label) {
        ++lines;
        out += std::string(depth * 2, ' ') + (*label ? std::string(label) + ": " : "") +
               kindName(n.kind) + " L" + std::to_string(n.line) + " " + tokenText(n.first_token) +
               ".." + tokenText(n.last_token) + objectFlags(n) + nodeFaults(program, n, parent) +
               rangeText(n) + "\n";
        if (const Tbranch_rec* b = n.branch) {
            part(b->condition, &n, depth + 1, "cond");
            part(b->then_node, &n, depth + 1, "then");
            part(b->else_node, &n, depth + 1, "else");
        }
        if (const Tloop_rec* l = n.loop) {
            // The parts of a case hang on the statement that holds the case.
            const bool isCase = n.kind == 8;
            const Tnode_rec* owner = isCase ? n.parent : &n;
            part(l->condition, owner, depth + 1, isCase ? "sel" : "cond");
            part(l->body, owner, depth + 1, "body");
        }
        chain(n.first_child, &n, depth + 1, "child");
    }

    // No one chain holds a header's range (from its parameter group out to "as") or an
    // exists's (the placeholder's chain skips the group that ends it).
    std::string rangeText(const Tnode_rec& n) const {
        if (!withRanges || n.kind == 0 || n.kind == 17 || !n.first_token) return "";
        return " = " + DumpRange(&n);
    }

    void part(const Tnode_rec* n, const Tnode_rec* parent, int depth, const char* label) {
        if (n && lines < 10000) node(*n, parent, depth, label);
    }
};

// One line per node: indentation by depth, the part label (cond, then, else, sel, body, child),
// kind name, "L" and line, first..last token, object flags (sql [value] [tmp], cmd [drop#=name]
// [tmp], prc=name), "bound", "vars=n", and "!..." for a broken link.
inline std::string DumpTree(const Tuser_fun& program, const Tnode_rec* first) {
    Dumper d{program, false, {}, 0};
    d.chain(first, nullptr, 0, "");
    return d.out;
}

inline std::string DumpTree(const Tuser_fun& program) {
    return DumpTree(program, program.first_node);
}

// DumpTree with " = " and the node's DumpRange at the end of each line that has a range.
inline std::string DumpTreeWithRanges(const Tuser_fun& program) {
    Dumper d{program, true, {}, 0};
    d.chain(program.first_node, nullptr, 0, "");
    return d.out;
}

// A text lexed and parsed as the program of a registry entry named p_test, as a compile does.
class ParsedProgram {
public:
    explicit ParsedProgram(const std::string& source, const LexContext& context = {},
                           fb::Connection* connection = nullptr) {
        m_entry.name = "p_test";
        m_entry.connection = connection;
        m_entry.program = CreateUserFun(source, &m_entry, nullptr);
        program = m_entry.program.get();
        parse(context);
    }
    ParsedProgram(const ParsedProgram&) = delete;
    ParsedProgram& operator=(const ParsedProgram&) = delete;
    ~ParsedProgram() { ParseKind = ProgramKind::PlainText; }

    // Compiles another text into the same program, freeing the last compile first.
    void reparse(const std::string& source) {
        ReleaseCompiled(program);
        program->setSource(source);
        parse({});
    }

    std::string tree() const { return DumpTreeWithRanges(*program); }

    Tuser_fun* program = nullptr;
    std::string error;  // the exception's text; empty when lexing and parsing succeeded

private:
    void parse(const LexContext& context) {
        error.clear();
        try {
            LexProgram(program, context);
            ParseProgram(program);
        } catch (const InterpreterError& e) {
            error = e.what();
        }
    }

    Tfun_rec m_entry;
};

}  // namespace tree_dump
