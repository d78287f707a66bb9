// Program folder, settings and message table at start-up.
#include "foundation/startup.h"

#include <filesystem>

#include "foundation/globals.h"

namespace {

constexpr const char* kDefaultLanguage = "ch";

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

// One read of the file: a table of thousands of keys would otherwise be read once per key.
void LoadLanguageTable() {
    rtl::IniFile lang(IniDir + "lang.ini");
    for (const auto& [name, value] : lang.readSectionValues(LanguageCode))
        LangStrings().setValue(name, value);
}

std::string MasterDatabasePath() { return AppDir + "db/fb_master.fdb"; }
