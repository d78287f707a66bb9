// Parameter lists and the name comparison they share with result sets.
#include <cctype>

#include "platform/fb/error.h"
#include "platform/fb/field_def.h"
#include "platform/fb/result_set.h"

namespace fb {

bool sameNameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y && std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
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
