// An ordered list of "name=value" lines, looked up by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// The name of a line is the text before its first '='; a line without '=' has
// no name and is skipped by every lookup. Lookups are linear and return the
// first line of a name.
class NameValueList {
public:
    explicit NameValueList(bool caseSensitive = false) : m_caseSensitive(caseSensitive) {}

    // "" when the name is absent or its value is empty.
    std::string value(std::string_view name) const;
    // Replaces the first line of the name in place, or appends one; an empty
    // value removes that line instead.
    void setValue(std::string_view name, std::string_view value);

    // -1 when absent.
    int indexOfName(std::string_view name) const;
    bool contains(std::string_view name) const { return indexOfName(name) >= 0; }

    // Appends a line as it stands (no lookup, so names may repeat).
    void add(std::string line);
    void remove(int index);
    void clear() { m_lines.clear(); }

    int count() const { return static_cast<int>(m_lines.size()); }
    const std::string& lineAt(int index) const { return m_lines.at(index); }
    // "" for a line without '='.
    std::string nameAt(int index) const;
    std::string valueAt(int index) const;
    std::vector<std::string> names() const;

    // Lines joined with "\n"; setText splits at "\n" and drops a '\r' before it.
    std::string text() const;
    void setText(std::string_view text);

    bool caseSensitive() const { return m_caseSensitive; }

private:
    bool sameName(std::string_view a, std::string_view b) const;

    std::vector<std::string> m_lines;
    bool m_caseSensitive;
};

}  // namespace rtl
