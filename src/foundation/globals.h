// Program-wide globals: the program folder, the settings file, the message table and the
// values that stay fixed for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/format_settings.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/name_value_list.h"

extern std::string AppDir;        // the program folder, with a trailing "/"
extern std::string IniDir;        // AppDir + "ini/"
extern std::string LanguageCode;  // "lang_nm" of sys.ini; the section of lang.ini in use
extern const std::int32_t SpidValue;
extern const double ProgramStartTime;  // date serial of the moment the program started
extern std::string LastSqlError;
extern rtl::FormatSettings ProgramFormatSettings;

// The name=value message table loaded from lang.ini; keys match without regard to case.
rtl::NameValueList& LangStrings();

// The settings file sys.ini, open from InitAppPaths to the end of the run.
bool HasSysIni();
rtl::IniFile& SysIni();
void OpenSysIni(const std::string& path);

// The password of the master database's administrator: a setting with the fixed default.
std::string MasterPassword();

// End of the run: frees the message table and the settings object and clears the texts.
void FreeGlobals();
