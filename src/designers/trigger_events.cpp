// Trigger events and foreign-key rules between combo entries and catalog codes.
#include "designers/trigger_events.h"

#include <array>

#include "platform/rtl/ascii_case.h"

namespace {

constexpr std::array<int, 14> kTableEventCodes = {1, 3, 5, 17, 25, 27, 113,
                                                  2, 4, 6, 18, 26, 28, 114};
constexpr int kDatabaseEventBase = 8192;

// A multi-action code keeps phase and actions in bits: (code + 1) & 1 is 1 for after, and
// each two-bit slot from bit 1 on names insert (1), update (2) or delete (3).
std::string decodedEvent(int code) {
    if (code <= 0 || code >= kDatabaseEventBase) return {};
    const int bits = code + 1;
    std::string text = (bits & 1) ? "after" : "before";
    const char* actions[] = {"", "insert", "update", "delete"};
    bool first = true;
    for (int slot = 1; slot <= 3; ++slot) {
        const int action = (bits >> (2 * slot - 1)) & 3;
        if (action == 0) continue;
        text += std::string(first ? " " : " or ") + actions[action];
        first = false;
    }
    return first ? std::string() : text;
}

}  // namespace

const std::vector<std::string>& TableTriggerEvents() {
    static const std::vector<std::string> events = {
        "before insert", "before update", "before delete", "before INSERT or update",
        "before insert or delete", "before update or delete ",
        "before insert or update or delete", "after insert", "after update", "after delete",
        "after insert or update", "after insert or delete", "after update or delete",
        "after insert or update or delete"};
    return events;
}

const std::vector<std::string>& DatabaseTriggerEvents() {
    static const std::vector<std::string> events = {"on connect", "on disconnect",
                                                    "on transaction start",
                                                    "on transaction commit",
                                                    "on transaction rollback"};
    return events;
}

int TriggerTypeToEvent(int code) {
    for (std::size_t i = 0; i < kTableEventCodes.size(); ++i)
        if (kTableEventCodes[i] == code) return static_cast<int>(i);
    if (code >= kDatabaseEventBase && code < kDatabaseEventBase + 5)
        return code - kDatabaseEventBase;
    return -1;
}

int EventToTriggerType(int entry, bool hasTable) {
    if (hasTable)
        return entry >= 0 && entry < static_cast<int>(kTableEventCodes.size())
                   ? kTableEventCodes[entry]
                   : 0;
    return entry >= 0 && entry < 5 ? kDatabaseEventBase + entry : 0;
}

std::string TriggerEventText(int code) {
    const int entry = TriggerTypeToEvent(code);
    if (entry < 0) return decodedEvent(code);
    return code >= kDatabaseEventBase ? DatabaseTriggerEvents()[entry]
                                      : TableTriggerEvents()[entry];
}

const std::vector<std::string>& ForeignKeyRuleEntries() {
    static const std::vector<std::string> entries = {"不执行任何操作", "级联", "设置 Null",
                                                     "设置默认值"};
    return entries;
}

int RuleToIndex(const std::string& rule) {
    const std::string upper = rtl::upperAscii(rule);
    if (upper.find("ACTION") != std::string::npos) return 0;
    if (upper.find("CASCADE") != std::string::npos) return 1;
    if (upper.find("DEFAULT") != std::string::npos) return 3;
    if (upper.find("NULL") != std::string::npos) return 2;
    return -1;
}

std::string IndexToRule(int entry) {
    switch (entry) {
        case 0: return "NO ACTION";
        case 1: return "CASCADE";
        case 2: return "SET NULL";
        case 3: return "SET DEFAULT";
        default: return "RESTRICT";
    }
}
