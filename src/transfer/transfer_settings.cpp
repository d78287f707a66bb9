// Reading and writing the wizard's settings.
#include "transfer/transfer_settings.h"

#include "platform/rtl/ini_file.h"

namespace transfer {

namespace {
// Load and Save share this one section and the same four key names, so settings that are saved
// load back equal.
constexpr const char* kSection = "SYS";
}

// A missing key falls back to its default here: empty texts and kind 0, the same values a
// default-constructed TransferSettings holds.
TransferSettings LoadTransferSettings(const rtl::IniFile& ini) {
    TransferSettings settings;
    settings.host = ini.readString(kSection, "database_IP", "");
    settings.database = ini.readString(kSection, "DATABASE_NAME", "");
    settings.user = ini.readString(kSection, "DBUSER_NO", "");
    settings.kind = ini.readInteger(kSection, "SYS_ID", 0);
    return settings;
}

// Writes exactly the four keys that LoadTransferSettings reads, spelled the same way.
void SaveTransferSettings(rtl::IniFile& ini, const TransferSettings& settings) {
    ini.writeString(kSection, "database_IP", settings.host);
    ini.writeString(kSection, "DATABASE_NAME", settings.database);
    ini.writeString(kSection, "DBUSER_NO", settings.user);
    ini.writeInteger(kSection, "SYS_ID", settings.kind);
}

}  // namespace transfer
