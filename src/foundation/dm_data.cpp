// The data module and the settings of its master connection.
#include "foundation/dm_data.h"

#include <memory>
#include <string>

#include "platform/fb/query.h"

TDm_Data* Dm_Data = nullptr;

namespace {
std::unique_ptr<TDm_Data>& dataModuleHolder() {
    static std::unique_ptr<TDm_Data> holder;
    return holder;
}
}  // namespace

TDm_Data& CreateDataModule() {
    dataModuleHolder() = std::make_unique<TDm_Data>();
    Dm_Data = dataModuleHolder().get();
    return *Dm_Data;
}

void FreeDataModule() {
    Dm_Data = nullptr;
    dataModuleHolder().reset();
}

TDm_Data::TDm_Data() : ado_cnt_master("IBConnection") {
    ado_cnt_master.setParam("SQLDialect", "2");
    ado_cnt_master.setParam("WaitOnLocks", "True");
    ado_cnt_master.setParam("Interbase TransIsolation", "ReadCommited");
    ado_cnt_master.setParam("CommitRetain", "False");
    ado_cnt_master.setParam("Trim Char", "False");
}

TDm_Data::~TDm_Data() { ado_cnt_master.disconnect(); }

namespace {

// Characters, not bytes: RDB$FIELD_LENGTH counts bytes, four per UTF8 character.
constexpr const char* kPasswordWidthSql =
    "select f.rdb$character_length from rdb$relation_fields rf "
    "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = 'DATABASES' and rf.rdb$field_name = 'PASSWORD'";

}  // namespace

void WidenMasterPasswordColumn(fb::Connection& master) {
    fb::ResultSet rows = fb::Query(&master, kPasswordWidthSql).open();
    if (rows.rows.empty()) return;
    const fb::Value& width = rows.rows.front().front();
    if (!width.isNull() && width.integerDigits() >= kMasterPasswordWidth) return;
    master.executeDirect("alter table databases alter column password type varchar(" +
                         std::to_string(kMasterPasswordWidth) + ")");
}
