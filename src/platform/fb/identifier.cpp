// Quoting and checking of identifiers for generated SQL.
#include "platform/fb/identifier.h"

#include "platform/fb/error.h"

namespace fb {

bool isPlainIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 63 || !(name[0] >= 'A' && name[0] <= 'Z')) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
            return false;
    return true;
}

std::string quoteIdentifier(const std::string& name, int dialect) {
    if (dialect >= 3) {
        std::string quoted = "\"";
        for (char c : name) quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    }
    if (!isPlainIdentifier(name))
        throw Error("The name " + name + " cannot be used in SQL dialect " +
                    std::to_string(dialect) + ": it would need double quotes");
    return name;
}

}  // namespace fb
