// INI files read and written with the Windows profile rules, not QSettings' ones.
#include "platform/rtl/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "platform/rtl/text_codec.h"
#include "platform/rtl/ascii_case.h"

namespace rtl {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class LineKind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed, quotes still on
    std::size_t valueStart = 0;
};

struct IniText {
    std::vector<std::string> lines;
    bool bom = false;
    std::string eol = "\n";
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

ParsedLine parseLine(std::string_view line) {
    ParsedLine out;
    const std::string_view t = trim(line);
    if (t.empty()) {
        out.kind = LineKind::Blank;
    } else if (t.front() == ';' || t.front() == '#') {
        out.kind = LineKind::Comment;
    } else if (t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close != std::string_view::npos) {
            out.kind = LineKind::Section;
            out.name = trim(t.substr(1, close - 1));
        }
    } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
        out.name = trim(line.substr(0, eq));
        // "=value" names nothing a caller can ask for.
        if (!out.name.empty()) {
            out.kind = LineKind::Key;
            std::size_t start = eq + 1;
            while (start < line.size() && isBlank(line[start])) ++start;
            out.valueStart = start;
            out.value = trim(line.substr(start));
        }
    }
    return out;
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Reads the file into lines; a missing file gives no lines, and so does an
// unreadable one unless `mustRead` asks for an error instead.
IniText loadIni(const std::string& path, bool mustRead) {
    IniText ini;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (mustRead && std::filesystem::exists(path, ec)) {
            throw IniWriteError("Unable to write to " + path);
        }
        return ini;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = std::move(buffer).str();
    ini.bom = bytes.starts_with(kUtf8Bom);
    const std::size_t firstNewline = bytes.find('\n');
    if (firstNewline != std::string::npos && firstNewline > 0 && bytes[firstNewline - 1] == '\r') {
        ini.eol = "\r\n";
    }
    const std::string text = decodeTextFile(std::move(bytes));
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        ini.lines.emplace_back(line);
        start = end + 1;
    }
    return ini;
}

std::optional<std::size_t> findSection(const IniText& ini, std::string_view section) {
    section = trim(section);
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const ParsedLine p = parseLine(ini.lines[i]);
        if (p.kind == LineKind::Section && sameAsciiNoCase(p.name, section)) return i;
    }
    return std::nullopt;
}

// Index of the line after the section's last line.
std::size_t sectionEnd(const IniText& ini, std::size_t header) {
    std::size_t i = header + 1;
    while (i < ini.lines.size() && parseLine(ini.lines[i]).kind != LineKind::Section) ++i;
    return i;
}

std::optional<std::size_t> findKey(const IniText& ini, std::size_t header, std::string_view key) {
    key = trim(key);
    if (key.empty()) return std::nullopt;
    const std::size_t end = sectionEnd(ini, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(ini.lines[i]);
        if (p.kind == LineKind::Key && sameAsciiNoCase(p.name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> findValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
    const IniText ini = loadIni(path, false);
    const auto header = findSection(ini, section);
    if (!header) return std::nullopt;
    const auto line = findKey(ini, *header, key);
    if (!line) return std::nullopt;
    return std::string(unquote(parseLine(ini.lines[*line]).value));
}

void saveIni(const std::string& path, const IniText& ini) {
    std::string bytes;
    if (ini.bom) bytes += kUtf8Bom;
    for (const std::string& line : ini.lines) bytes.append(line).append(ini.eol);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw IniWriteError("Unable to write to " + path);
}

bool parseHex(std::string_view digits, std::uint64_t& value) {
    if (digits.empty() || digits.size() > 8) return false;
    value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return false;
        }
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}

bool parseDecimal(std::string_view digits, std::uint64_t& value) {
    if (digits.empty() || digits.size() > 10) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

std::optional<int> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude;
    if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with("$")) {
        if (!parseHex(text.substr(text.front() == '$' ? 1 : 2), magnitude)) return std::nullopt;
        // A hex value is a 32-bit pattern: 0xFFFFFFFF is -1.
        const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        return negative ? static_cast<int>(0u - static_cast<std::uint32_t>(pattern))
                        : static_cast<int>(pattern);
    }
    if (!parseDecimal(text, magnitude)) return std::nullopt;
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<int>(magnitude);
}

}  // namespace

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto value = findValue(m_path, section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const auto value = findValue(m_path, section, key);
    if (!value) return defaultValue;
    return parseInteger(*value).value_or(defaultValue);
}

std::vector<std::string> IniFile::readSection(std::string_view section) const {
    const IniText ini = loadIni(m_path, false);
    std::vector<std::string> keys;
    const auto header = findSection(ini, section);
    if (!header) return keys;
    const std::size_t end = sectionEnd(ini, *header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(ini.lines[i]);
        if (p.kind == LineKind::Key) keys.emplace_back(p.name);
    }
    return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSectionValues(
    std::string_view section) const {
    const IniText ini = loadIni(m_path, false);
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto header = findSection(ini, section);
    if (!header) return pairs;
    std::unordered_map<std::string, std::size_t> firstOfName;  // lower-case name -> pair
    const std::size_t end = sectionEnd(ini, *header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const ParsedLine p = parseLine(ini.lines[i]);
        if (p.kind != LineKind::Key) continue;
        const auto [first, isNew] = firstOfName.try_emplace(lowerAscii(std::string(p.name)),
                                                             pairs.size());
        std::string value = isNew ? std::string(unquote(p.value)) : pairs[first->second].second;
        pairs.emplace_back(p.name, std::move(value));
    }
    return pairs;
}

std::vector<std::string> IniFile::readSections() const {
    const IniText ini = loadIni(m_path, false);
    std::vector<std::string> sections;
    for (const std::string& line : ini.lines) {
        const ParsedLine p = parseLine(line);
        if (p.kind == LineKind::Section) sections.emplace_back(p.name);
    }
    return sections;
}

bool IniFile::sectionExists(std::string_view section) const {
    return findSection(loadIni(m_path, false), section).has_value();
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const {
    return findValue(m_path, section, key).has_value();
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    IniText ini = loadIni(m_path, true);
    std::string entry = std::string(key) + "=" + std::string(value);
    if (const auto header = findSection(ini, section)) {
        if (const auto at = findKey(ini, *header, key)) {
            // Keep the line's own spelling of the key and its spacing around '='.
            std::string& line = ini.lines[*at];
            line = line.substr(0, parseLine(line).valueStart) + std::string(value);
        } else {
            // After the section's last non-blank line, so the blank lines that
            // set the next section apart stay in front of it.
            std::size_t insertAt = sectionEnd(ini, *header);
            while (insertAt > *header + 1 && trim(ini.lines[insertAt - 1]).empty()) --insertAt;
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                             std::move(entry));
        }
    } else {
        if (!ini.lines.empty() && !trim(ini.lines.back()).empty()) ini.lines.emplace_back();
        ini.lines.push_back("[" + std::string(section) + "]");
        ini.lines.push_back(std::move(entry));
    }
    saveIni(m_path, ini);
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

}  // namespace rtl
