// Run-time and compile error texts with their places.
#include "interpreter/runtime_error.h"

#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/records.h"

Tfun_rec* CurrentFunRec = nullptr;

std::string TokenPosText(const Tstatement_rec* token) {
    if (!token) return {};
    return "第" + std::to_string(token->line) + "行" + std::to_string(token->column) + "栏";
}

std::string NodePosText(const Tnode_rec* node) {
    if (!node) return {};
    return "第" + std::to_string(node->line) + "行";
}

namespace {

// A bound node, or one without tokens, reports its line; otherwise its first token's place.
std::string placeOf(const Tnode_rec* node) {
    if (!node) return {};
    if (node->bound || !node->first_token) return NodePosText(node);
    return TokenPosText(node->first_token);
}

}  // namespace

std::string RuntimeErrorText(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text) {
    if (!entry) entry = CurrentFunRec;
    const std::string place = placeOf(node);
    if (!entry) return place + "\r\n" + text;
    std::string message = entry->name + " " + place + "\r\n" + text;
    if (entry->temporary_text && entry->program)
        message += "\r\n代码:" + entry->program->source;
    return message;
}

void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text) {
    throw InterpreterError(RuntimeErrorText(entry, node, text));
}
