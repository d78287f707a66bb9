// Program folder, settings and message table at start-up.
#include "foundation/startup.h"

#include <filesystem>

#include "foundation/globals.h"

namespace {

constexpr const char* kDefaultLanguage = "ch";
constexpr const char* kUndefinedMessage = "no define error";

std::string executableFile() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

}  // namespace

void InitAppPaths() { InitAppPathsFrom(executableFile()); }

void InitAppPathsFrom(const std::string& executablePath) {
    std::filesystem::path folder =
        std::filesystem::absolute(executablePath).parent_path().parent_path();
    AppDir = folder.string();
    if (AppDir.empty() || AppDir.back() != '/') AppDir += '/';
    IniDir = AppDir + "ini/";
    OpenSysIni(IniDir + "sys.ini");
    LanguageCode = SysIni().readString("SYS", "lang_nm", kDefaultLanguage);
}

void LoadLanguageTable() {
    rtl::IniFile lang(IniDir + "lang.ini");
    for (const std::string& name : lang.readSection(LanguageCode))
        LangStrings().setValue(name, lang.readString(LanguageCode, name, kUndefinedMessage));
}

std::string MasterDatabasePath() { return AppDir + "db/fb_master.fdb"; }
