// Rows of p_object, the table of a database's stored programs: the lookup by name and the
// writes that count each stored version in "flag", the value the registry compares to notice
// that a program's text changed.
#pragma once

#include <string>

namespace fb {
class Connection;
}

// The row of a name as stored: its exact name and flag.
struct StoredProgramRow {
    bool found = false;
    std::string name;
    std::string flag;
};

// Names compare without case, as the registry looks them up.
StoredProgramRow FindStoredProgramRow(fb::Connection* connection, const std::string& name);
// A new row: its flag is "1".
void InsertStoredProgram(fb::Connection* connection, const std::string& name,
                         const std::string& data);
// A new version of the row: the text replaced, the flag counted up.
void UpdateStoredProgram(fb::Connection* connection, const StoredProgramRow& row,
                         const std::string& data);
// The flag after this one; a missing flag counts as none. Throws UserError when the flag is
// not a whole number.
std::string NextProgramFlag(const std::string& flag);
