// The interpreter's exception: what() is the exact text the user sees; beside it, the place
// the editor marks.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "platform/user_error.h"

// Where an error arose: the registry entry's name (empty for a nameless text), the one-based
// line and column, the column counted in characters. 0 when unknown.
struct ErrorPlace {
    std::string program;
    std::int32_t line = 0;
    std::int32_t column = 0;

    bool known() const { return line > 0; }
    bool operator==(const ErrorPlace&) const = default;
};

class InterpreterError : public UserError {
public:
    explicit InterpreterError(const std::string& text, ErrorPlace place = {})
        : UserError(text), m_place(std::move(place)) {}
    const ErrorPlace& place() const { return m_place; }

private:
    ErrorPlace m_place;
};

// The place of an interpreter error; unknown for any other exception.
inline ErrorPlace PlaceOf(const std::exception& error) {
    const auto* own = dynamic_cast<const InterpreterError*>(&error);
    return own ? own->place() : ErrorPlace{};
}

// An error raised again with more text keeps the innermost place that is known: the inner
// error names where the user must look (the callee's line, not the line of the call).
inline ErrorPlace InnermostPlace(const std::exception& inner, ErrorPlace outer) {
    ErrorPlace kept = PlaceOf(inner);
    return kept.known() ? kept : outer;
}
