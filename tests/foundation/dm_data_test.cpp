// Widening "PASSWORD" of master databases made with the older, narrower table.
#include <gtest/gtest.h>

#include "foundation/connect.h"
#include "foundation/dm_data.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

using testing_support::TempDatabase;

namespace {

constexpr const char* kOldMasterTable =
    "create table databases (server_ip varchar(255), database_nm varchar(255) not null, "
    "database_path varchar(255), user_no varchar(30), password varchar(80), "
    "auto_login char(1));"
    "insert into databases values ('', 'db1', '/data/db1.fdb', 'sysdba', 'masterkey', 'Y')";

fb::Value firstValue(fb::Connection& c, const char* sql) {
    return fb::Query(&c, sql).open().rows.at(0).at(0);
}

int passwordWidth(fb::Connection& c) {
    return static_cast<int>(
        firstValue(c, "select f.rdb$character_length from rdb$relation_fields rf "
                      "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                      "where rf.rdb$relation_name = 'DATABASES' "
                      "and rf.rdb$field_name = 'PASSWORD'")
            .integerDigits());
}

// The domain behind the column: altering its type gives it a new one.
std::string passwordSource(fb::Connection& c) {
    return firstValue(c, "select trim(rdb$field_source) from rdb$relation_fields "
                         "where rdb$relation_name = 'DATABASES' and rdb$field_name = 'PASSWORD'")
        .toText();
}

class MasterPasswordWidth : public ::testing::Test {
protected:
    TDm_Data dm;
    void open(const TempDatabase& master) {
        std::string error;
        ConnectDbExpress(dm.ado_cnt_master, "", master.file(), "sysdba", "masterkey", error);
        ASSERT_EQ(error, "");
    }
};

TEST_F(MasterPasswordWidth, OldMasterIsWidenedAndKeepsItsRows) {
    TempDatabase master(kOldMasterTable);
    open(master);
    ASSERT_EQ(passwordWidth(dm.ado_cnt_master), 80);
    WidenMasterPasswordColumn(dm.ado_cnt_master);
    EXPECT_EQ(passwordWidth(dm.ado_cnt_master), kMasterPasswordWidth);
    EXPECT_EQ(firstValue(dm.ado_cnt_master, "select password from databases").toText(),
              "masterkey");
    const std::string wide(kMasterPasswordWidth, 'p');
    dm.ado_cnt_master.executeDirect("update databases set password = '" + wide + "'");
    EXPECT_EQ(firstValue(dm.ado_cnt_master, "select password from databases").toText(), wide);
}

TEST_F(MasterPasswordWidth, SecondRunChangesNothing) {
    TempDatabase master(kOldMasterTable);
    open(master);
    WidenMasterPasswordColumn(dm.ado_cnt_master);
    const std::string source = passwordSource(dm.ado_cnt_master);
    WidenMasterPasswordColumn(dm.ado_cnt_master);
    EXPECT_EQ(passwordSource(dm.ado_cnt_master), source);
    EXPECT_EQ(passwordWidth(dm.ado_cnt_master), kMasterPasswordWidth);
}

TEST_F(MasterPasswordWidth, WideEnoughColumnsAreLeftAlone) {
    struct Case {
        const char* ddl;
        int width;
    };
    const Case cases[] = {
        {"create table databases (database_nm varchar(255) not null, password varchar(255))",
         255},
        {"create table databases (database_nm varchar(255) not null, password varchar(300))",
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ddl);
        TempDatabase master(c.ddl);
        open(master);
        const std::string source = passwordSource(dm.ado_cnt_master);
        WidenMasterPasswordColumn(dm.ado_cnt_master);
        EXPECT_EQ(passwordSource(dm.ado_cnt_master), source);
        EXPECT_EQ(passwordWidth(dm.ado_cnt_master), c.width);
        dm.ado_cnt_master.disconnect();
    }
}

TEST_F(MasterPasswordWidth, MasterWithoutTheTableIsLeftAlone) {
    TempDatabase master("create table p_object (obj_name varchar(1024) not null)");
    open(master);
    EXPECT_NO_THROW(WidenMasterPasswordColumn(dm.ado_cnt_master));
    EXPECT_EQ(firstValue(dm.ado_cnt_master,
                         "select count(*) from rdb$relations where rdb$relation_name = 'DATABASES'")
                  .toText(),
              "0");
}

}  // namespace
