// The place of an "Unexpected end of command" error for a text that ends inside an unclosed
// string, quoted identifier or block comment; private to the access layer.
#pragma once

#include <string_view>

#include "platform/fb/handles.h"

namespace fb::detail {

// Line and column, one-based, as the parser counts them: lines end at LF, columns are bytes of
// the UTF-8 text from the start of the line.
struct TextPlace {
    long line = 0;
    long column = 0;
    bool operator==(const TextPlace&) const = default;
};

// Where the quote ('...', "..." or q'X...X') or "/*" opens that the end of sql leaves unclosed;
// a place of line 0 when everything is closed.
TextPlace unclosedOpening(std::string_view sql);

// Firebird 3's parser reports such a text as "Unexpected end of command" with a line and column
// it never set (another number each run). When the failed status holds a place that cannot be
// in sql and sql ends inside an unclosed opening, the place becomes that opening's.
void repairEndOfCommandPlace(Status& status, std::string_view sql);

}  // namespace fb::detail
