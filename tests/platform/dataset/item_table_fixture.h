// A dataset over the item table of a fresh database, keyed by its ID, for the tests that apply
// its changes to the database.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

namespace testing_support {

class ItemTableFixture : public ::testing::Test {
protected:
    // The schema makes the item table; table() shows the listed columns of its rows.
    ItemTableFixture(const char* schema, std::string shownColumns)
        : db(schema), m_shownColumns(std::move(shownColumns)) {}

    void SetUp() override {
        ds.setProvider(&provider);
        ds.open();
        ds.fieldFlags(ds.fieldIndex("ID")).inKey = true;
    }

    // The table's rows as stored, a line each, "-" for null.
    std::string table() {
        std::string out;
        const std::string sql = "select " + m_shownColumns + " from item order by id";
        for (const fb::Row& r : fb::Query(&c, sql).open().rows) {
            for (const fb::Value& v : r) out += (v.isNull() ? "-" : v.toText()) + "|";
            out += "\n";
        }
        return out;
    }

    void editRow(int id, const char* field, fb::Value value) {
        ASSERT_TRUE(ds.locate("ID", fb::Value::integer(id)));
        ds.edit();
        ds.setValue(field, std::move(value));
        ds.post();
    }

    TempDatabase db;
    fb::Connection& c = db.connection();
    fb::Query query{&c, "select * from item order by id"};
    dataset::Provider provider{"prd_item", &query};
    dataset::DataSet ds;

private:
    std::string m_shownColumns;
};

}  // namespace testing_support
