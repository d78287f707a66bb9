// The editable rows of a tab bound to a table, on real databases: key columns from the
// catalog, opening, editing, saving by key, refusals and undo.
#include "workbench/editable_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dataset/error.h"
#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"
#include "workbench/script_runner.h"

using fb::Value;
using testing_support::TempDatabase;

namespace {

constexpr const char* kSchema =
    // An unnamed primary key: its constraint and its index have different names.
    "create table item (id integer not null primary key, name varchar(20), qty integer "
    "check (qty >= 0), twice computed by (qty * 2));"
    "create table pair (a integer not null, b varchar(5) not null, note varchar(10), "
    "constraint pk_pair primary key (a, b));"
    "create table coded (code varchar(5) not null, label varchar(10), "
    "constraint uq_coded unique (code));"
    "create table loose (name varchar(10), qty integer);"
    "create table \"my Items\" (\"the id\" integer not null primary key, \"名称\" varchar(10));"
    "insert into item (id, name, qty) values (1, 'one', 1);"
    "insert into item (id, name, qty) values (2, 'two', 2);"
    "insert into item (id, name, qty) values (3, 'three', 3);"
    "insert into pair values (1, 'x', 'first');"
    "insert into pair values (1, 'y', 'second');"
    "insert into pair values (2, 'x', 'third');"
    "insert into loose values ('same', 1);"
    "insert into loose values ('same', 1);"
    "insert into loose values ('other', 2);"
    "insert into \"my Items\" values (1, '甲');"
    "insert into \"my Items\" values (2, '乙')";

class EditableDataTest : public ::testing::Test {
protected:
    TempDatabase db{kSchema};
    fb::Connection& c = db.connection();
    EditableData data;

    void SetUp() override { data.setConnection(&c); }

    // Binds and opens; the table name is never asked for.
    void open(const std::string& table, const std::string& select) {
        data.SetEditTable(table);
        ASSERT_TRUE(data.OpenEditableData(select, [](const std::string&) { return ""; }));
    }
    // The rows of a select as "v|v|" lines, "-" for null.
    std::string stored(const std::string& select) {
        std::string out;
        for (const fb::Row& r : fb::Query(&c, select).open().rows) {
            for (const Value& v : r) out += (v.isNull() ? "-" : v.toText()) + "|";
            out += "\n";
        }
        return out;
    }
    void edit(int recNo, const char* field, Value value) {
        data.rows().setRecNo(recNo);
        data.EditRow();
        data.rows().setValue(field, std::move(value));
        data.rows().post();
    }
    int field(const char* name) { return data.rows().fieldIndex(name); }
};

TEST_F(EditableDataTest, KeyColumnsComeFromThePrimaryKeyElseTheUniqueConstraint) {
    struct Case {
        const char* table;
        const char* keys;  // the key list's lines
        bool keyFound;
    };
    const Case cases[] = {
        {"ITEM", "ID=Y\nNAME=N\nQTY=N\nTWICE=N", true},
        {"PAIR", "A=Y\nB=Y\nNOTE=N", true},
        {"CODED", "CODE=Y\nLABEL=N", true},
        {"LOOSE", "NAME=N\nQTY=N", false},
        {"my Items", "the id=Y\n名称=N", true},
        {"item", "", false},  // names are looked up as the catalog stores them
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.table);
        data.SetEditTable(k.table);
        EXPECT_EQ(data.keyList().text(), k.keys);
        EXPECT_EQ(data.keyFound(), k.keyFound);
    }
}

TEST_F(EditableDataTest, SetEditTableCutsBlanksAndReloadsOnlyForAnotherName) {
    // A leading blank is part of a name: " ITEM" is another table, which has no key.
    data.SetEditTable(" ITEM");
    EXPECT_EQ(data.editTable(), " ITEM");
    EXPECT_EQ(data.keyList().text(), "");
    data.SetEditTable("ITEM \t");
    EXPECT_EQ(data.editTable(), "ITEM");
    EXPECT_TRUE(data.bound());
    // The catalog changes behind the tab: the same name keeps the list, another reloads it.
    db.run("alter table item add extra integer");
    data.SetEditTable("ITEM");
    EXPECT_FALSE(data.keyList().contains("EXTRA"));
    data.SetEditTable("PAIR");
    data.SetEditTable("ITEM");
    EXPECT_EQ(data.keyList().value("EXTRA"), "N");
    data.SetEditTable("");
    EXPECT_FALSE(data.bound());
    EXPECT_EQ(data.keyList().count(), 0);
}

TEST(DetectTableNameTest, TakesTheWordAfterTheOuterFrom) {
    struct Case {
        const char* text;
        const char* table;
    };
    const Case cases[] = {
        {"SELECT FIRST 200 * FROM item", "ITEM"},
        {"select a, (select max(b) from pair) from item where id > 1", "ITEM"},
        {"select *\n\nfrom\n  item i", "ITEM"},
        {"select x from rdb$database", "RDB$DATABASE"},
        {"select * from \"my Items\"", "my Items"},
        {"select * from \"say \"\"hi\"\"\"", "say \"hi\""},
        {"select 'from x' as t, /* from y */ a -- from z\n from item", "ITEM"},
        {"select 1 + 2", ""},
        {"select * from", ""},
        {"select (a from b) c from", ""},
        {"", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(DetectTableName(k.text), k.table);
    }
}

TEST(CellValueTest, TypedTextBecomesNullIntegerOrText) {
    auto def = [](fb::DataType type, int scale = 0) {
        fb::FieldDef f;
        f.type = type;
        f.scale = scale;
        return f;
    };
    struct Case {
        const char* text;
        fb::FieldDef field;
        Value value;
    };
    const Case cases[] = {
        {"", def(fb::DataType::String), Value()},
        {"", def(fb::DataType::Integer), Value()},
        {"42", def(fb::DataType::Integer), Value::integer(42)},
        {"-9000000000", def(fb::DataType::Bigint), Value::integer(-9000000000)},
        {"4x", def(fb::DataType::Smallint), Value::text("4x")},
        {"3.25", def(fb::DataType::Numeric, -2), Value::text("3.25")},
        {"2024-02-29", def(fb::DataType::Date), Value::text("2024-02-29")},
        {" 7 ", def(fb::DataType::String), Value::text(" 7 ")},
        {"0.30000000000000004", def(fb::DataType::Double), Value::real(0.1 + 0.2)},
        {"5e-324", def(fb::DataType::Double), Value::real(4.9406564584124654e-324)},
        {"1.7976931348623157e+308", def(fb::DataType::Double),
         Value::real(1.7976931348623157e308)},
        {"1e309", def(fb::DataType::Double), Value::text("1e309")},  // the database refuses it
        {"1,5", def(fb::DataType::Float), Value::text("1,5")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(CellValue(k.text, k.field), k.value);
    }
}

// A number the column cannot hold as typed stays a text that a save refuses, with the
// database's own words for the same literal; a whole number in any spelling SQL reads goes as
// that number, and NUMERIC and DECIMAL texts go to the database, which rounds them.
TEST(CellValueTest, NumbersTheColumnCannotHoldAreRefused) {
    auto def = [](fb::DataType type, int scale = 0, int subType = 0) {
        fb::FieldDef f;
        f.type = type;
        f.scale = scale;
        f.subType = subType;
        return f;
    };
    const fb::FieldDef integer = def(fb::DataType::Integer);
    const fb::FieldDef smallint = def(fb::DataType::Smallint);
    const fb::FieldDef bigint = def(fb::DataType::Bigint);
    const fb::FieldDef numericWhole = def(fb::DataType::Integer, 0, 1);  // NUMERIC(9,0)
    const fb::FieldDef numeric = def(fb::DataType::Numeric, -2);
    const fb::FieldDef real = def(fb::DataType::Double);
    const fb::FieldDef single = def(fb::DataType::Float);
    const fb::FieldDef text = def(fb::DataType::String);
    const std::string range =
        "Dynamic SQL Error\n-SQL error code = -303\n"
        "-arithmetic exception, numeric overflow, or string truncation\n"
        "-numeric value is out of range";
    auto unread = [](const std::string& typed) {
        return "Dynamic SQL Error\n-SQL error code = -303\n-conversion error from string \"" +
               typed + "\"";
    };
    struct Case {
        const char* text;
        fb::FieldDef field;
        Value value;
        std::string refusal;
    };
    const Case cases[] = {
        {"1.0", integer, Value::integer(1), ""},
        {"1e2", integer, Value::integer(100), ""},
        {"1.50E+1", integer, Value::integer(15), ""},
        {" 7 ", integer, Value::integer(7), ""},
        {"-0", integer, Value::integer(0), ""},
        {"+5", integer, Value::integer(5), ""},
        {"0.000e-999999999999999999999", integer, Value::integer(0), ""},
        {"1.5", integer, Value::text("1.5"), unread("1.5")},
        {".5", integer, Value::text(".5"), unread(".5")},
        {"1e-2", integer, Value::text("1e-2"), unread("1e-2")},
        {"-2147483648", integer, Value::integer(-2147483648LL), ""},
        {"2147483648", integer, Value::text("2147483648"), range},
        {"-2147483649", integer, Value::text("-2147483649"), range},
        {"1e99999999999999999999", integer, Value::text("1e99999999999999999999"), range},
        {"0x10", integer, Value::text("0x10"), ""},  // the database reads it
        {"-32768", smallint, Value::integer(-32768), ""},
        {"32768", smallint, Value::text("32768"), range},
        {"1.5", smallint, Value::text("1.5"), unread("1.5")},
        {"-9223372036854775808", bigint, Value::integer(INT64_MIN), ""},
        {"9223372036854775808", bigint, Value::text("9223372036854775808"), range},
        {"2.5", bigint, Value::text("2.5"), unread("2.5")},
        {"1.5", numericWhole, Value::text("1.5"), ""},
        {"42", numericWhole, Value::integer(42), ""},
        {"1.005", numeric, Value::text("1.005"), ""},
        {"inf", real, Value::text("inf"), unread("inf")},
        {"-INF", real, Value::text("-INF"), unread("-INF")},
        {"+inf", real, Value::text("+inf"), unread("+inf")},
        {"Infinity", real, Value::text("Infinity"), unread("Infinity")},
        {"nan", real, Value::text("nan"), unread("nan")},
        {"1e999", real, Value::text("1e999"), range},
        {"-1e999", real, Value::text("-1e999"), range},
        {" 1.5 ", real, Value::real(1.5), ""},
        {"+2", real, Value::real(2), ""},
        {"1e39", single, Value::text("1e39"), range},
        {"3.4e38", single, Value::real(3.4e38), ""},
        {"NaN", single, Value::text("NaN"), unread("NaN")},
        {"inf", text, Value::text("inf"), ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const Value value = CellValue(k.text, k.field);
        EXPECT_EQ(value, k.value);
        EXPECT_EQ(CellValueRefusal(k.field, value), k.refusal);
    }
}

TEST_F(EditableDataTest, OpeningFlagsKeyColumnsAndLeavesOthersUnwritten) {
    open("ITEM", "select first 200 i.*, i.id + 100 as shifted from item i order by id");
    dataset::DataSet& rows = data.rows();
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_TRUE(rows.readOnly());
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(data.caption(), "数据(ITEM)");
    struct Expected {
        const char* field;
        bool editable, inUpdate, inWhere;
    };
    const Expected expected[] = {
        {"ID", true, true, true},         {"NAME", true, true, false},
        {"QTY", true, true, false},       {"TWICE", false, false, false},  // computed by the table
        {"SHIFTED", false, false, false},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.field);
        const int f = field(e.field);
        ASSERT_GE(f, 0);
        EXPECT_EQ(data.editableField(f), e.editable);
        EXPECT_EQ(rows.fieldFlags(f).inUpdate, e.inUpdate);
        EXPECT_EQ(rows.fieldFlags(f).inWhere, e.inWhere);
    }
}

TEST_F(EditableDataTest, WithoutAKeyEveryColumnFindsTheRow) {
    open("LOOSE", "select * from loose");
    for (const char* name : {"NAME", "QTY"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(data.rows().fieldFlags(field(name)).inWhere);
    }
}

TEST_F(EditableDataTest, EditsInsertsAndDeletesAreSavedByKey) {
    open("ITEM", "select first 200 i.*, i.id + 100 as shifted from item i order by id");
    edit(1, "NAME", Value::text("uno"));
    edit(1, "ID", Value::integer(10));  // a key change finds the row by its old key
    data.AppendRow();
    data.rows().setValue("ID", Value::integer(4));
    data.rows().setValue("NAME", Value::text("four"));
    data.rows().setValue("QTY", Value::integer(4));
    data.rows().post();
    data.DeleteRows({2, 3});
    ASSERT_TRUE(data.hasChanges());
    data.Save();
    EXPECT_FALSE(data.hasChanges());
    EXPECT_TRUE(data.rows().readOnly());
    EXPECT_EQ(stored("select id, name, qty, twice from item order by id"),
              "4|four|4|8|\n10|uno|1|2|\n");
    // Opening again shows what was saved.
    ASSERT_TRUE(data.OpenEditableData("select * from item order by id", {}));
    EXPECT_EQ(data.rows().recordCount(), 2);
    EXPECT_EQ(data.rows().value("NAME").text(), "four");
}

TEST_F(EditableDataTest, ACompoundKeyChangesOnlyTheRowOfBothParts) {
    open("PAIR", "select * from pair order by a, b");
    edit(2, "NOTE", Value::text("changed"));
    data.DeleteRows({3});
    data.Save();
    EXPECT_EQ(stored("select a, b, note from pair order by a, b"), "1|x|first|\n1|y|changed|\n");
}

TEST_F(EditableDataTest, QuotedNamesWithBlanksAndChineseAreWritten) {
    open("my Items", "select * from \"my Items\" order by 1");
    edit(2, "名称", Value::text("丙"));
    data.AppendRow();
    data.rows().setValue("the id", Value::integer(3));
    data.rows().setValue("名称", Value::text("丁"));
    data.Save();
    EXPECT_EQ(stored("select * from \"my Items\" order by 1"), "1|甲|\n2|丙|\n3|丁|\n");
}

// The workbench's own connections prepare in dialect 2, where quoted names are refused: the
// page reads and writes in the database's own dialect instead.
TEST_F(EditableDataTest, AWorkbenchConnectionReadsAndWritesInTheDatabasesDialect) {
    c.executeDirect("create table \"dated\" (id integer not null primary key, \"on\" date)");
    c.executeDirect("insert into \"dated\" values (1, '2024-01-02')");
    fb::Connection workbench("workbench");
    workbench.setParam("Database", db.database());
    workbench.setParam("User_Name", db.user());
    workbench.setParam("Password", db.password());
    workbench.setParam("SQLDialect", "2");
    workbench.connect();
    data.setConnection(&workbench);

    open("my Items", "select first 5 * from \"my Items\" order by 1");
    ASSERT_EQ(data.rows().recordCount(), 2);
    edit(1, "名称", Value::text("戊"));
    data.Save();
    EXPECT_EQ(stored("select * from \"my Items\" order by 1"), "1|戊|\n2|乙|\n");

    open("dated", "select * from \"dated\"");
    edit(1, "on", Value::text("2025-03-04"));
    data.Save();
    EXPECT_EQ(stored("select cast(\"on\" as varchar(10)) from \"dated\""), "2025-03-04|\n");
    data.setConnection(nullptr);
}

TEST_F(EditableDataTest, ARowWithoutKeyIsWrittenWhenItIsTheOnlyOneLikeIt) {
    open("LOOSE", "select * from loose");
    ASSERT_TRUE(data.rows().locate("NAME", Value::text("other")));
    data.EditRow();
    data.rows().setValue("QTY", Value::integer(5));
    data.Save();
    EXPECT_EQ(stored("select name, qty from loose order by name, qty"),
              "other|5|\nsame|1|\nsame|1|\n");
}

// Equal rows cannot be told apart: a statement that would change both is refused, the whole
// save rolled back and the change log kept for the user to cancel.
TEST_F(EditableDataTest, EqualRowsWithoutKeyRefuseTheSaveAndChangeNothing) {
    struct Case {
        const char* what;
        bool remove;
        const char* error;
    };
    const Case cases[] = {
        {"update", false,
         "保存失败,修改记录(NAME=same,QTY=1),字段(QTY):\n"
         "表中有 2 行相同的记录,无法只修改其中一行;所有更改均未保存"},
        {"delete", true,
         "保存失败,删除记录(NAME=same,QTY=1):\n"
         "表中有 2 行相同的记录,无法只修改其中一行;所有更改均未保存"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open("LOOSE", "select * from loose order by name");  // "other" first
        edit(1, "QTY", Value::integer(7));                   // would be saved alone
        if (k.remove) {
            data.DeleteRows({2});
        } else {
            edit(2, "QTY", Value::integer(9));
        }
        try {
            data.Save();
            ADD_FAILURE() << "saved";
        } catch (const dataset::Error& e) {
            EXPECT_STREQ(e.what(), k.error);
        }
        EXPECT_EQ(stored("select name, qty from loose order by name, qty"),
                  "other|2|\nsame|1|\nsame|1|\n");
        EXPECT_EQ(data.rows().changeCount(), 2);
        EXPECT_FALSE(data.rows().readOnly());
        EXPECT_FALSE(c.inTransaction());
        data.CancelChanges();
    }
}

TEST_F(EditableDataTest, AFailingStatementRollsBackEverythingAndKeepsTheLog) {
    struct Case {
        const char* what;
        const char* field;
        Value wrong, corrected;
        const char* row;    // the refused row as the message names it
        const char* error;  // a part of the database's message
    };
    const Case cases[] = {
        {"check constraint", "QTY", Value::integer(-1), Value::integer(8),
         "保存失败,修改记录(ID=2),字段(QTY):\n", "INTEG_"},
        {"duplicate key", "ID", Value::integer(3), Value::integer(20),
         "保存失败,修改记录(ID=2),字段(ID):\n", "PRIMARY"},
        {"conversion", "QTY", Value::text("2x"), Value::integer(2),
         "保存失败,修改记录(ID=2),字段(QTY):\n", "conversion error from string \"2x\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open("ITEM", "select * from item order by id");
        edit(1, "NAME", Value::text("first saved"));  // would succeed on its own
        edit(2, k.field, k.wrong);
        try {
            data.Save();
            ADD_FAILURE() << "saved";
        } catch (const dataset::ApplyError& e) {
            EXPECT_EQ(std::string(e.what()), k.row + e.cause());
            EXPECT_NE(e.cause().find(k.error), std::string::npos) << e.cause();
        }
        EXPECT_EQ(stored("select id, name, qty from item order by id"),
                  "1|one|1|\n2|two|2|\n3|three|3|\n");
        EXPECT_EQ(data.rows().changeCount(), 2);
        // Corrected, the same log saves.
        edit(2, k.field, k.corrected);
        data.Save();
        EXPECT_EQ(data.rows().changeCount(), 0);
        EXPECT_EQ(stored("select count(*) from item where name = 'first saved'"), "1|\n");
        db.run(
            "update item set id = 2, qty = 2 where id in (2, 20);"
            "update item set name = 'one' where id = 1");
    }
}

// A refused new row is named by the key it was given; of a text the database could not read,
// only the column that received it is named, not every column the row wrote.
TEST_F(EditableDataTest, ARefusedNewRowNamesItsKeyAndTheColumnAtFault) {
    struct Case {
        const char* what;
        Value id, name, qty;
        const char* row;    // the message up to the database's text
        const char* error;  // a part of the database's text
    };
    const Case cases[] = {
        {"duplicate key", Value::integer(1), Value::text("dup"), Value::integer(1),
         "保存失败,新增记录(ID=1),字段(ID,NAME,QTY):\n", "PRIMARY"},
        {"conversion", Value::integer(9), Value::text("new"), Value::text("2x"),
         "保存失败,新增记录(ID=9),字段(QTY):\n", "conversion error from string \"2x\""},
        {"no key typed", Value(), Value::text("nameless"), Value::integer(1),
         "保存失败,新增记录(ID=NULL),字段(ID,NAME,QTY):\n", "ID"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open("ITEM", "select * from item order by id");
        data.AppendRow();
        data.rows().setValue("ID", k.id);
        data.rows().setValue("NAME", k.name);
        data.rows().setValue("QTY", k.qty);
        try {
            data.Save();
            ADD_FAILURE() << "saved";
        } catch (const dataset::ApplyError& e) {
            EXPECT_EQ(std::string(e.what()), k.row + e.cause());
            EXPECT_NE(e.cause().find(k.error), std::string::npos) << e.cause();
        }
        EXPECT_EQ(stored("select count(*) from item"), "3|\n");
        data.CancelChanges();
    }
}

TEST_F(EditableDataTest, UndoTakesBackTheLastChangeAndCancelAllOfThem) {
    open("ITEM", "select * from item order by id");
    edit(1, "NAME", Value::text("a"));
    edit(2, "NAME", Value::text("b"));
    data.DeleteRows({3});
    ASSERT_EQ(data.rows().changeCount(), 3);
    EXPECT_TRUE(data.UndoLastChange());
    EXPECT_EQ(data.rows().recordCount(), 3);
    EXPECT_TRUE(data.UndoLastChange());
    EXPECT_EQ(data.rows().changeCount(), 1);
    data.rows().setRecNo(2);
    EXPECT_EQ(data.rows().value("NAME").text(), "two");
    data.Save();
    EXPECT_EQ(stored("select name from item order by id"), "a|\ntwo|\nthree|\n");
    EXPECT_FALSE(data.UndoLastChange());

    edit(1, "NAME", Value::text("x"));
    data.AppendRow();
    data.CancelChanges();
    EXPECT_FALSE(data.hasChanges());
    EXPECT_TRUE(data.rows().readOnly());
    EXPECT_EQ(data.rows().recordCount(), 3);
    data.rows().first();
    EXPECT_EQ(data.rows().value("NAME").text(), "a");
}

TEST_F(EditableDataTest, AnotherTableInTheSelectIsAskedFor) {
    open("ITEM", "select * from item");
    struct Case {
        const char* answer;
        bool opened;
        const char* table;
    };
    const Case cases[] = {{"", false, "ITEM"}, {" PAIR ", true, "PAIR"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        std::vector<std::string> asked;
        const bool opened = data.OpenEditableData("select * from pair", [&](const std::string& d) {
            asked.push_back(d);
            return std::string(k.answer);
        });
        EXPECT_EQ(opened, k.opened);
        EXPECT_EQ(asked, std::vector<std::string>{"PAIR"});
        EXPECT_EQ(data.editTable(), k.table);
    }
    EXPECT_EQ(data.caption(), "数据(PAIR)");
    EXPECT_EQ(data.keyList().value("B"), "Y");
    EXPECT_EQ(data.rows().fieldCount(), 3);
}

// A detected name that begins with a blank, taken as offered or without asking, is that table:
// the rows saved go to " ITEM", never to ITEM.
TEST_F(EditableDataTest, ADetectedNameThatBeginsWithABlankIsKept) {
    c.executeDirect("create table \" ITEM\" (id integer not null primary key, name varchar(20))");
    c.executeDirect("insert into \" ITEM\" values (1, 'lead')");
    const EditableData::AskTableName offered = [](const std::string& d) { return d; };
    for (const EditableData::AskTableName& ask : {offered, EditableData::AskTableName()}) {
        SCOPED_TRACE(ask ? "asked" : "not asked");
        open("ITEM", "select * from item order by id");
        ASSERT_TRUE(data.OpenEditableData("select id, name from \" ITEM\"", ask));
        EXPECT_EQ(data.editTable(), " ITEM");
        EXPECT_EQ(data.keyList().value("ID"), "Y");
        edit(1, "NAME", Value::text(ask ? "asked" : "direct"));
        data.Save();
        EXPECT_EQ(stored("select name from \" ITEM\""), ask ? "asked|\n" : "direct|\n");
        EXPECT_EQ(stored("select name from item where id = 1"), "one|\n");
    }
}

// "Item" and ITEM are two tables: a select of ITEM in a tab bound to "Item" asks for the
// table, and the rows saved go to ITEM alone.
TEST_F(EditableDataTest, ATableNamedInAnotherCaseIsAnotherTable) {
    c.executeDirect("create table \"Item\" (id integer not null primary key, name varchar(20))");
    c.executeDirect("insert into \"Item\" values (1, 'mixed')");
    open("Item", "select * from \"Item\"");
    std::vector<std::string> asked;
    ASSERT_TRUE(data.OpenEditableData("select id, name from item order by id",
                                      [&](const std::string& detected) {
                                          asked.push_back(detected);
                                          return detected;
                                      }));
    EXPECT_EQ(asked, std::vector<std::string>{"ITEM"});
    EXPECT_EQ(data.editTable(), "ITEM");
    edit(1, "NAME", Value::text("uno"));
    data.Save();
    EXPECT_EQ(stored("select name from item where id = 1"), "uno|\n");
    EXPECT_EQ(stored("select name from \"Item\""), "mixed|\n");
}

TEST_F(EditableDataTest, OpeningIsRefusedInsideAnotherTransaction) {
    data.SetEditTable("ITEM");
    c.startTransaction();
    EXPECT_THROW(data.OpenEditableData("select * from item", {}), TransactionBusyError);
    EXPECT_TRUE(c.inTransaction());  // the other work is left alone
    c.rollback();
    EXPECT_THROW(data.OpenEditableData("select * from nowhere", {}), fb::Error);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_FALSE(data.rows().active());
}

TEST_F(EditableDataTest, SavingIsRefusedInsideAnotherTransaction) {
    open("ITEM", "select * from item order by id");
    edit(1, "NAME", Value::text("later"));
    c.startTransaction();
    EXPECT_THROW(data.Save(), TransactionBusyError);
    c.rollback();
    EXPECT_EQ(data.rows().changeCount(), 1);
    data.Save();
    EXPECT_EQ(stored("select name from item where id = 1"), "later|\n");
}

}  // namespace
