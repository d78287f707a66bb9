// Parameter lists and the name comparison they share with result sets.
#include <algorithm>

#include "platform/fb/error.h"
#include "platform/fb/field_def.h"
#include "platform/fb/result_set.h"

namespace fb {

namespace {

// Not std::tolower: it follows the user's locale, and in Turkish 'I' is not the capital of 'i'.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameNameNoCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

int Params::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (sameNameNoCase(m_items[i].name, name)) return static_cast<int>(i);
    return -1;
}

Param* Params::find(const std::string& name) {
    int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[static_cast<std::size_t>(i)];
}

const Param* Params::find(const std::string& name) const {
    int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[static_cast<std::size_t>(i)];
}

Param& Params::byName(const std::string& name) {
    if (Param* p = find(name)) return *p;
    throw Error("Parameter '" + name + "' not found");
}

Param& Params::add(std::string name) {
    Param& param = m_items.emplace_back();
    param.name = std::move(name);
    return param;
}

int ResultSet::fieldIndex(const std::string& name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (sameNameNoCase(fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

}  // namespace fb
