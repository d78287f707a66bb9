// The wizard's source settings kept in sys.ini, section "SYS". The password is never stored.
#pragma once

#include <string>

namespace rtl {
class IniFile;
}

namespace transfer {

// The source kinds, in the order of the wizard's "数据类型：" list.
enum class SourceKind : int { SqlServer = 0, Firebird = 1, Excel = 2, None = 3 };
inline constexpr int kSourceKindCount = 3;

struct TransferSettings {
    std::string host;      // "database_IP"
    std::string database;  // "DATABASE_NAME"
    std::string user;      // "DBUSER_NO"
    int kind = 0;          // "SYS_ID"; a value outside the list leaves the first item
    bool operator==(const TransferSettings&) const = default;
};

TransferSettings LoadTransferSettings(const rtl::IniFile& ini);
void SaveTransferSettings(rtl::IniFile& ini, const TransferSettings& settings);

}  // namespace transfer
