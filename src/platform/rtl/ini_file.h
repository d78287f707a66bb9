// INI files read and written with the Windows profile rules, not QSettings' ones.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/user_error.h"

namespace rtl {

class IniWriteError : public UserError {
public:
    using UserError::UserError;
};

// Section and key names match without regard to ASCII case and are trimmed of
// blanks and tabs; the first section of a name and its first key of a name win.
// Lines starting with ';' or '#' are comments. Every call reads the file again,
// so edits by others are seen; writes keep every line they do not change.
// The file is read as UTF-8 (BOM or not) or, when that fails, GB18030, and is
// written as UTF-8.
class IniFile {
public:
    explicit IniFile(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

    // The value trimmed, one pair of enclosing double quotes removed.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hex after "0x" or "$"; hex up to 0xFFFFFFFF wraps into int
    // as a 32-bit pattern. The default for any other text.
    int readInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Key names of the section in file order, repeated names included.
    std::vector<std::string> readSection(std::string_view section) const;
    // Key names of the section with their values, in file order, from one read of the file: a
    // repeated name comes again with its first line's value, as readString would give it.
    std::vector<std::pair<std::string, std::string>> readSectionValues(
        std::string_view section) const;
    // Section names in file order, repeated names included.
    std::vector<std::string> readSections() const;
    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;

    // Replaces the key's line in place, or adds the key after the last non-blank
    // line of its section, or adds the section at the end of the file; creates
    // the file when missing.
    // Throws IniWriteError when the file cannot be read back or written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);

private:
    std::string m_path;
};

}  // namespace rtl
