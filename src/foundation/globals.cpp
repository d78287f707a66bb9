// Program-wide globals and their end-of-run cleanup.
#include "foundation/globals.h"

#include <memory>

#include "platform/rtl/date_serial.h"

namespace {

constexpr const char* kMasterPasswordKey = "MASTER_PASSWORD";
constexpr const char* kDefaultMasterPassword = "masterkey";

rtl::FormatSettings makeProgramFormatSettings() {
    rtl::FormatSettings settings = rtl::localeFormatSettings();
    settings.ShortDateFormat = "yyyy-MM-dd";
    settings.DateSeparator = '-';
    settings.LongTimeFormat = "hh:mm:ss.zzz";
    settings.ShortTimeFormat = "hh:mm:ss.zzz";
    settings.TimeSeparator = ':';
    return settings;
}

std::unique_ptr<rtl::IniFile>& sysIniHolder() {
    static std::unique_ptr<rtl::IniFile> holder;
    return holder;
}

}  // namespace

std::string AppDir;
std::string IniDir;
std::string LanguageCode = "ch";
const std::int32_t SpidValue = 1;
const double ProgramStartTime = rtl::now();
std::string LastSqlError;
rtl::FormatSettings ProgramFormatSettings = makeProgramFormatSettings();

rtl::NameValueList& LangStrings() {
    static rtl::NameValueList table;
    return table;
}

bool HasSysIni() { return sysIniHolder() != nullptr; }

rtl::IniFile& SysIni() {
    if (!sysIniHolder()) throw std::logic_error("sys.ini is used before start-up opened it");
    return *sysIniHolder();
}

void OpenSysIni(const std::string& path) { sysIniHolder() = std::make_unique<rtl::IniFile>(path); }

std::string MasterPassword() {
    if (!HasSysIni()) return kDefaultMasterPassword;
    return SysIni().readString("SYS", kMasterPasswordKey, kDefaultMasterPassword);
}

void FreeGlobals() {
    LangStrings().clear();
    sysIniHolder().reset();
    AppDir.clear();
    IniDir.clear();
    LanguageCode.clear();
    LastSqlError.clear();
}
