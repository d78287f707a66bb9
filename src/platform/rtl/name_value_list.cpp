// An ordered list of "name=value" lines, looked up by name.
#include "platform/rtl/name_value_list.h"
#include "platform/rtl/ascii_case.h"

#include <algorithm>
#include <stdexcept>

namespace rtl {

namespace {

std::string_view nameOf(std::string_view line) {
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

std::string_view valueOf(std::string_view line) {
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

}  // namespace

bool NameValueList::sameName(std::string_view a, std::string_view b) const {
    return m_caseSensitive ? a == b : sameAsciiNoCase(a, b);
}

int NameValueList::indexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view line = m_lines[i];
        // A line without '=' must not match the empty name.
        if (line.find('=') != std::string_view::npos && sameName(nameOf(line), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string NameValueList::value(std::string_view name) const {
    const int i = indexOfName(name);
    return i < 0 ? std::string() : std::string(valueOf(m_lines[i]));
}

void NameValueList::setValue(std::string_view name, std::string_view value) {
    const int i = indexOfName(name);
    if (value.empty()) {
        if (i >= 0) remove(i);
        return;
    }
    std::string line;
    line.reserve(name.size() + 1 + value.size());
    line.append(name).append(1, '=').append(value);
    if (i >= 0) {
        m_lines[i] = std::move(line);
    } else {
        m_lines.push_back(std::move(line));
    }
}

void NameValueList::add(std::string line) { m_lines.push_back(std::move(line)); }

void NameValueList::remove(int index) {
    if (index < 0 || index >= count()) throw std::out_of_range("NameValueList index out of range");
    m_lines.erase(m_lines.begin() + index);
}

std::string NameValueList::nameAt(int index) const {
    return std::string(nameOf(m_lines.at(index)));
}

std::string NameValueList::valueAt(int index) const {
    return std::string(valueOf(m_lines.at(index)));
}

std::vector<std::string> NameValueList::names() const {
    std::vector<std::string> out;
    out.reserve(m_lines.size());
    for (const std::string& line : m_lines) out.emplace_back(nameOf(line));
    return out;
}

std::string NameValueList::text() const {
    std::string out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += m_lines[i];
    }
    return out;
}

void NameValueList::setText(std::string_view text) {
    m_lines.clear();
    if (text.empty()) return;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // A final "\n" ends the last line rather than starting an empty one.
        if (end == std::string_view::npos) {
            if (!line.empty()) m_lines.emplace_back(line);
            return;
        }
        m_lines.emplace_back(line);
        start = end + 1;
    }
}

}  // namespace rtl
