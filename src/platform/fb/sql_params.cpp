// Scanning of ":name" parameters outside literals and comments.
#include "platform/fb/sql_params.h"

namespace fb {

namespace {

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}

// Index just past a quoted run that starts at i; a doubled quote stays inside it.
std::size_t skipQuoted(std::string_view s, std::size_t i) {
    const char quote = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] != quote) continue;
        if (i + 1 < s.size() && s[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

std::size_t skipComment(std::string_view s, std::size_t i) {
    if (s[i] == '-') {
        std::size_t end = s.find('\n', i);
        return end == std::string_view::npos ? s.size() : end;
    }
    std::size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? s.size() : end + 2;
}

}  // namespace

PositionalSql toPositional(std::string_view sql) {
    PositionalSql out;
    out.text.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        std::size_t next = i + 1;
        if (c == '\'' || c == '"') {
            next = skipQuoted(sql, i);
        } else if ((c == '-' && sql.substr(i, 2) == "--") || (c == '/' && sql.substr(i, 2) == "/*")) {
            next = skipComment(sql, i);
        } else if (c == ':' && i + 1 < sql.size() &&
                   isNameStart(static_cast<unsigned char>(sql[i + 1]))) {
            next = i + 1;
            while (next < sql.size() && isNameChar(static_cast<unsigned char>(sql[next]))) ++next;
            out.names.emplace_back(sql.substr(i + 1, next - i - 1));
            out.text += '?';
            i = next;
            continue;
        }
        out.text.append(sql.substr(i, next - i));
        i = next;
    }
    return out;
}

}  // namespace fb
