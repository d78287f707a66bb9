// Run-time and compile error texts with their places.
#include "interpreter/runtime_error.h"

#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/records.h"

// The entry used for error names and places when a caller passes none.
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
bool placedByLine(const Tnode_rec* node) { return node->bound || !node->first_token; }

std::string placeOf(const Tnode_rec* node) {
    if (!node) return {};
    if (placedByLine(node)) return NodePosText(node);
    return TokenPosText(node->first_token);
}

std::string programName(const Tfun_rec* entry) {
    // With no entry given, the current one is used; with neither, the name is empty.
    if (!entry) entry = CurrentFunRec;
    return entry ? entry->name : std::string();
}

}  // namespace

ErrorPlace PlaceIn(const Tfun_rec* entry, std::int32_t line, std::int32_t column) {
    return ErrorPlace{programName(entry), line, column};
}

ErrorPlace TokenPlace(const Tfun_rec* entry, const Tstatement_rec* token) {
    if (!token) return PlaceIn(entry, 0, 0);
    return PlaceIn(entry, token->line, token->column);
}

ErrorPlace NodePlace(const Tfun_rec* entry, const Tnode_rec* node) {
    if (!node) return PlaceIn(entry, 0, 0);
    // A bound node, or a node without tokens, reports column 0.
    if (placedByLine(node)) return PlaceIn(entry, node->line, 0);
    return TokenPlace(entry, node->first_token);
}

std::string RuntimeErrorText(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text) {
    if (!entry) entry = CurrentFunRec;
    const std::string place = placeOf(node);
    // Without any entry, the message is just the place, a CRLF, and the text.
    if (!entry) return place + "\r\n" + text;
    std::string message = entry->name + " " + place + "\r\n" + text;
    // For a temporary text, the whole source is appended, because it has no stored name to look
    // up.
    if (entry->temporary_text && entry->program)
        message += "\r\n代码:" + entry->program->source;
    return message;
}

void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text) {
    RaiseRuntimeError(entry, node, text, NodePlace(entry, node));
}

void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text,
                       const ErrorPlace& place) {
    throw InterpreterError(RuntimeErrorText(entry, node, text), place);
}

void RaiseRuntimeError(const Tfun_rec* entry, const Tnode_rec* node, const std::string& text,
                       const std::exception& inner) {
    // InnermostPlace receives this node's place as the fallback place.
    RaiseRuntimeError(entry, node, text, InnermostPlace(inner, NodePlace(entry, node)));
}

void RaiseProgramError(const Tuser_fun* program, const Tnode_rec* node, const std::string& text) {
    // The error is reported against the registry entry that owns the program.
    RaiseRuntimeError(program->registry_entry, node, text);
}

void RaiseProgramError(const Tuser_fun* program, const Tnode_rec* node, const std::string& text,
                       const std::exception& inner) {
    RaiseRuntimeError(program->registry_entry, node, text, inner);
}
