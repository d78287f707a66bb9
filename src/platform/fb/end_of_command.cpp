// Replacing the unset place of an "Unexpected end of command" error with the unclosed opening.
#include "platform/fb/end_of_command.h"

#include <ibase.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/rtl/sql_lexis.h"

namespace fb::detail {

namespace {

// Just past what opens at i when it is closed within sql, npos when it is left open, or i when
// nothing opens there.
std::size_t skipOpening(std::string_view sql, std::size_t i) {
    const std::size_t after = rtl::skipSqlComment(sql, i);
    return after == i ? rtl::skipSqlQuoted(sql, i) : after;
}

// Whether line and column name a character of sql, or the place just past a line's end.
bool placeInText(std::string_view sql, std::intptr_t line, std::intptr_t column) {
    if (line < 1 || column < 1) return false;
    std::size_t start = 0;
    for (std::intptr_t l = 1; l < line; ++l) {
        start = sql.find('\n', start);
        if (start == std::string_view::npos) return false;
        ++start;
    }
    std::size_t end = sql.find('\n', start);
    if (end == std::string_view::npos) end = sql.size();
    return static_cast<std::size_t>(column) <= end - start + 1;
}

// The status vector with every text argument copied into `texts`, so that setting it back does
// not depend on when Firebird frees the strings it holds. `numbers` receives the index of the
// line argument following isc_command_end_err2, or stays npos.
std::vector<std::intptr_t> copyErrors(const std::intptr_t* errors, std::deque<std::string>& texts,
                                      std::size_t& numbers) {
    std::vector<std::intptr_t> copy;
    auto text = [&](const char* s, std::size_t length) {
        texts.emplace_back(s, length);
        return reinterpret_cast<std::intptr_t>(texts.back().c_str());
    };
    std::size_t i = 0;
    while (errors[i] != isc_arg_end) {
        const std::intptr_t type = errors[i];
        const std::intptr_t value = errors[i + 1];
        copy.push_back(type);
        if (type == isc_arg_cstring) {
            copy.push_back(value);
            copy.push_back(text(reinterpret_cast<const char*>(errors[i + 2]),
                                static_cast<std::size_t>(value)));
            i += 3;
            continue;
        }
        if (type == isc_arg_string || type == isc_arg_interpreted || type == isc_arg_sql_state) {
            const char* s = reinterpret_cast<const char*>(value);
            copy.push_back(text(s, std::char_traits<char>::length(s)));
        } else {
            copy.push_back(value);
        }
        if (type == isc_arg_gds && value == isc_command_end_err2 &&
            errors[i + 2] == isc_arg_number && errors[i + 4] == isc_arg_number)
            numbers = copy.size() + 1;
        i += 2;
    }
    copy.push_back(isc_arg_end);
    return copy;
}

}  // namespace

TextPlace unclosedOpening(std::string_view sql) {
    TextPlace place{1, 1};
    std::size_t lineStart = 0;
    std::size_t i = 0;
    auto countLines = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (sql[k] == '\n') ++place.line, lineStart = k + 1;
    };
    while (i < sql.size()) {
        const std::size_t after = skipOpening(sql, i);
        if (after == std::string_view::npos) {
            place.column = static_cast<long>(i - lineStart + 1);
            return place;
        }
        const std::size_t next = after == i ? i + 1 : after;
        countLines(i, next);
        i = next;
    }
    return {};
}

void repairEndOfCommandPlace(Status& status, std::string_view sql) {
    std::deque<std::string> texts;
    std::size_t numbers = std::string::npos;
    std::vector<std::intptr_t> errors = copyErrors(status.get()->getErrors(), texts, numbers);
    if (numbers == std::string::npos || placeInText(sql, errors[numbers], errors[numbers + 2]))
        return;
    const TextPlace opening = unclosedOpening(sql);
    if (opening.line == 0) return;
    errors[numbers] = opening.line;
    errors[numbers + 2] = opening.column;
    status.get()->setErrors(errors.data());
}

}  // namespace fb::detail
