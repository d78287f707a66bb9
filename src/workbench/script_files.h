// Script files of the editor tabs: the path a save writes to, reading and writing the text.
#pragma once

#include <string>

// ".sql" is appended when the chosen path has no "." anywhere (a folder's name counts).
std::string ScriptSavePath(const std::string& chosen);
// The file's text as UTF-8; a file that is not UTF-8 is read as GB18030. Throws UserError
// when it cannot be read.
std::string ReadScriptFile(const std::string& path);
// The file's bytes as they are; throws UserError when it cannot be read.
std::string ReadScriptFileBytes(const std::string& path);
// Writes the UTF-8 text as it stands; throws UserError when the file cannot be written.
void WriteScriptFile(const std::string& path, const std::string& text);
