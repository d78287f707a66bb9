// The data module and the settings of its master connection.
#include "foundation/dm_data.h"

#include <memory>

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
