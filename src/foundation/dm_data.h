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

// The width of "PASSWORD" in the master table "databases": enough for an enciphered password.
inline constexpr int kMasterPasswordWidth = 255;
// Master databases made before passwords were enciphered hold "PASSWORD" as varchar(80):
// widens it on the open connection, and does nothing when it is wide enough already or the
// table is missing. Throws fb::Error.
void WidenMasterPasswordColumn(fb::Connection& master);
