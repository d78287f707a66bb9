// The first steps of start-up: the program folder, sys.ini and the message table.
#pragma once

#include <string>

// Sets AppDir and IniDir from the running executable, opens sys.ini and reads the language.
void InitAppPaths();
// The same from a given executable path. The program folder is the folder above the
// executable's own (bin/velmora lives in <program folder>/bin).
void InitAppPathsFrom(const std::string& executablePath);

// Fills LangStrings from the section of lang.ini named by the language code.
void LoadLanguageTable();

// AppDir + "db/fb_master.fdb", opened as this user with MasterPassword().
std::string MasterDatabasePath();
inline constexpr const char* kMasterUser = "sysdba";
