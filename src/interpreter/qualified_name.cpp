// Splitting qualified names.
#include "interpreter/qualified_name.h"

#include <algorithm>

namespace {

// Removes every "[" and "]" anywhere in the part, not just at its ends, so "[a]b]" becomes "ab".
std::string withoutBrackets(std::string part) {
    std::erase_if(part, [](char c) { return c == '[' || c == ']'; });
    return part;
}

}  // namespace

// Only the first two points split the name. For example, "db.[dbo].t.x" gives database "db", owner
// "dbo" and object "t.x". A name without a point is all object.
QualifiedName SplitQualifiedName(const std::string& text) {
    QualifiedName name;
    std::size_t first = text.find('.');
    if (first == std::string::npos) {
        name.object = text;
    } else {
        std::size_t second = text.find('.', first + 1);
        if (second == std::string::npos) {
            name.owner = text.substr(0, first);
            name.object = text.substr(first + 1);
        } else {
            name.database = text.substr(0, first);
            name.owner = text.substr(first + 1, second - first - 1);
            name.object = text.substr(second + 1);
        }
    }
    // Brackets go only after splitting, so a point inside brackets still splits the name.
    name.object = withoutBrackets(name.object);
    name.owner = withoutBrackets(name.owner);
    name.database = withoutBrackets(name.database);
    return name;
}
