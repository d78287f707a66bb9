// The data module: the connection to the master database.
#pragma once

#include "platform/fb/connection.h"

class TDm_Data {
public:
    TDm_Data();
    ~TDm_Data();  // disconnects the master connection
    TDm_Data(const TDm_Data&) = delete;
    TDm_Data& operator=(const TDm_Data&) = delete;

    fb::Connection ado_cnt_master;
};

// The one data module of the run; null before start-up creates it and after the end.
extern TDm_Data* Dm_Data;
TDm_Data& CreateDataModule();
void FreeDataModule();
