// The statements of the generator, exception and external-function dialogs, run on real
// embedded databases and read back from their catalogs.
#include "designers/object_ddl.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/ddl_text.h"
#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

namespace {

using testing_support::TempDatabase;

// Statements handed over by "确定", run as the dialogs run them, or only collected.
struct HandOverLog {
    fb::Connection* connection = nullptr;
    bool onlySql = false;
    std::vector<std::string> statements;
    std::vector<std::string> tabs;

    StatementHandOver handOver() {
        return [this](const std::string& sql) {
            statements.push_back(sql);
            return HandOverStatement(connection, sql, onlySql,
                                     [this](const std::string& text) { tabs.push_back(text); });
        };
    }
};

class ObjectDdlTest : public ::testing::Test {
protected:
    TempDatabase db;
    // Registered databases connect in dialect 2, as the workbench does.
    std::unique_ptr<fb::Connection> dialect2 = connect(2);
    HandOverLog log{dialect2.get(), false, {}, {}};

    std::unique_ptr<fb::Connection> connect(int dialect) {
        auto connection = std::make_unique<fb::Connection>("designer");
        connection->setParam("Database", db.database());
        connection->setParam("User_Name", db.user());
        connection->setParam("Password", db.password());
        connection->setParam("SQLDialect", std::to_string(dialect));
        connection->connect();
        return connection;
    }

    std::string scalar(const std::string& sql) {
        return fb::Query(&db.connection(), sql).open().rows.at(0).at(0).toText();
    }
    int countOf(const char* table) {
        return std::stoi(
            scalar(std::string("select count(*) from ") + table + " where rdb$system_flag = 0"));
    }
};

// --- generators ---

TEST_F(ObjectDdlTest, NewGeneratorIsCreatedAndRestarted) {
    db.run("create generator OTHER_ONE");
    GeneratorFields stored;
    EXPECT_EQ(ApplyGenerator(stored, "g1", 10, "", 2, log.handOver()), 2);
    EXPECT_EQ(log.statements, (std::vector<std::string>{"CREATE GENERATOR G1",
                                                        "ALTER GENERATOR  G1 RESTART WITH 10"}));
    EXPECT_EQ(stored.name, "G1");
    EXPECT_EQ(stored.value, 10);
    EXPECT_FALSE(dialect2->inTransaction());
    // The current value, not the generator's internal number.
    EXPECT_EQ(ReadGenerator(*dialect2, "G1").value, 10);
    EXPECT_NE(scalar("select rdb$generator_id from rdb$generators where rdb$generator_name='G1'"),
              "10");
    db.run("select next value for G1 from rdb$database");
    EXPECT_EQ(ReadGeneratorValue(*dialect2, "G1"), 11);
}

TEST_F(ObjectDdlTest, ExistingGeneratorRestartsOnlyWhenTheValueChanged) {
    db.run("create generator SEQ; comment on sequence SEQ is '单号'");
    db.run("alter sequence SEQ restart with 5");
    GeneratorFields stored = ReadGenerator(*dialect2, "SEQ");
    EXPECT_EQ(stored.value, 5);
    EXPECT_EQ(stored.description, "单号");
    EXPECT_EQ(ApplyGenerator(stored, "SEQ", 5, "单号", 2, log.handOver()), 0);
    EXPECT_EQ(ApplyGenerator(stored, "ignored when the generator exists", 3000000000LL,
                             " 单号\r\n", 2, log.handOver()),
              1);
    EXPECT_EQ(log.statements,
              (std::vector<std::string>{"ALTER GENERATOR  SEQ RESTART WITH 3000000000"}));
    EXPECT_EQ(ReadGeneratorValue(*dialect2, "SEQ"), 3000000000LL);
}

TEST_F(ObjectDdlTest, GeneratorInputThatIsRefused) {
    struct Case {
        const char* name;
        std::int64_t value;
        const char* text;
    };
    const Case cases[] = {
        {"G1", 0, "当前数值必需大于0"},
        {"G1", -4, "当前数值必需大于0"},
        {"my gen", 1, "名称不合法:my gen"},
        {"a\"b", 1, "名称不合法:a\"b"},
        {"\"unclosed", 1, "名称不合法:\"unclosed"},
        // Dialects 1 and 2 have no quoted names: a delimited name cannot be written there.
        {"\"my gen\"", 1, "名称不合法:my gen"},
        {"order", 1, "名称不合法:ORDER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorFields stored;
        try {
            ApplyGenerator(stored, c.name, c.value, "", 2, log.handOver());
            ADD_FAILURE() << "accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        EXPECT_EQ(stored.name, "");
    }
    EXPECT_TRUE(log.statements.empty());
    EXPECT_EQ(countOf("rdb$generators"), 0);
}

// A dialect-3 database takes names that need quotes: they are written quoted, run through the
// workbench's dialect-2 connection in the database's dialect, and read back with GEN_ID.
TEST_F(ObjectDdlTest, QuotedGeneratorNamesOnADialect3Database) {
    ASSERT_EQ(dialect2->databaseDialect(), 3);
    struct Case {
        const char* typed;
        const char* name;
        const char* create;
    };
    const Case cases[] = {
        {"\"my gen\"", "my gen", "CREATE GENERATOR \"my gen\""},
        {"\"a\"\"b\"", "a\"b", "CREATE GENERATOR \"a\"\"b\""},
        {"order", "ORDER", "CREATE GENERATOR \"ORDER\""},
        {"\"序列\"", "序列", "CREATE GENERATOR \"序列\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        log.statements.clear();
        GeneratorFields stored;
        ApplyGenerator(stored, c.typed, 42, "", dialect2->databaseDialect(), log.handOver());
        ASSERT_EQ(log.statements.size(), 2u);
        EXPECT_EQ(log.statements[0], c.create);
        EXPECT_EQ(stored.name, c.name);
        EXPECT_EQ(ReadGenerator(*dialect2, c.name).value, 42);
    }
}

TEST_F(ObjectDdlTest, GeneratorThatExistsAlreadyShowsTheServersMessage) {
    db.run("create generator G1");
    GeneratorFields stored;
    try {
        ApplyGenerator(stored, "G1", 7, "", 2, log.handOver());
        ADD_FAILURE() << "created twice";
    } catch (const fb::Error& e) {
        EXPECT_NE(std::string(e.what()).find("G1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(stored.name, "");
    EXPECT_EQ(log.statements.size(), 1u);
    EXPECT_FALSE(dialect2->inTransaction());
    EXPECT_EQ(ReadGeneratorValue(*dialect2, "G1"), 0);
}

TEST_F(ObjectDdlTest, OnlySqlOpensTabsAndRunsNothing) {
    log.onlySql = true;
    GeneratorFields stored;
    EXPECT_EQ(ApplyGenerator(stored, "G1", 10, "", 2, log.handOver()), 2);
    EXPECT_EQ(log.tabs, (std::vector<std::string>{"CREATE GENERATOR G1",
                                                  "ALTER GENERATOR  G1 RESTART WITH 10"}));
    EXPECT_EQ(countOf("rdb$generators"), 0);
}

TEST_F(ObjectDdlTest, MissingGeneratorIsReported) {
    try {
        ReadGenerator(*dialect2, "GONE");
        ADD_FAILURE() << "read";
    } catch (const UserError& e) {
        EXPECT_STREQ(e.what(), "对象不存在:GONE");
    }
}

// --- exceptions ---

TEST_F(ObjectDdlTest, ExceptionWithQuotesAndAThousandCharacters) {
    std::string message;
    while (message.size() < 1000) message += "it's \"x\" ";
    message.resize(1000);
    ExceptionFields stored;
    EXPECT_EQ(ApplyException(stored, "e_long", message, "", 2, log.handOver()), 1);
    ASSERT_EQ(log.statements.size(), 1u);
    EXPECT_EQ(log.statements[0].substr(0, 30), "CREATE EXCEPTION E_LONG 'it''s");
    EXPECT_EQ(stored.name, "E_LONG");
    EXPECT_EQ(ReadException(*dialect2, "E_LONG").message, message);
}

TEST_F(ObjectDdlTest, ExceptionMessageTooLongShowsTheServersMessage) {
    const std::string message(1100, 'x');
    ExceptionFields stored;
    EXPECT_THROW(ApplyException(stored, "E_TOO_LONG", message, "", 2, log.handOver()), fb::Error);
    EXPECT_EQ(stored.name, "");
    EXPECT_EQ(countOf("rdb$exceptions"), 0);
}

TEST_F(ObjectDdlTest, ExistingExceptionIsAlteredOnlyWhenTheMessageChanged) {
    db.run("create exception E1 'old'");
    ExceptionFields stored = ReadException(*dialect2, "E1");
    EXPECT_EQ(stored.message, "old");
    EXPECT_EQ(ApplyException(stored, "E1", "  old \r\n", "", 2, log.handOver()), 0);
    EXPECT_TRUE(log.statements.empty());
    EXPECT_EQ(ApplyException(stored, "E1", "new 'one'", "", 2, log.handOver()), 1);
    EXPECT_EQ(log.statements, (std::vector<std::string>{"ALTER EXCEPTION  E1 'new ''one'''"}));
    EXPECT_EQ(ReadException(*dialect2, "E1").message, "new 'one'");
}

// A description typed into "描述" is written with COMMENT ON, its quotes doubled, after the
// other statements and only when it changed; with "只生成删除语句" it goes to a tab as well.
TEST_F(ObjectDdlTest, ChangedDescriptionsAreWrittenAsComments) {
    db.run("create generator SEQ; comment on sequence SEQ is '旧'");
    db.run("alter sequence SEQ restart with 5");
    db.run("create exception E1 'boom'; comment on exception E1 is '旧'");
    const std::string quoted = "单号 'a'; drop table x --";
    const std::string quotedLiteral = "'单号 ''a''; drop table x --'";
    struct Case {
        const char* what;
        const char* object;  // "SEQ"/"G2" generators, "E1"/"E2" exceptions
        bool isNew;
        std::string description;
        bool onlySql;
        std::vector<std::string> statements;
        std::string stored;  // the description in the catalog afterwards
    };
    const Case cases[] = {
        {"a new generator", "G2", true, quoted, false,
         {"CREATE GENERATOR G2", "ALTER GENERATOR  G2 RESTART WITH 3",
          "COMMENT ON SEQUENCE G2 IS " + quotedLiteral},
         quoted},
        {"a generator whose description alone changed", "SEQ", false, "新的", false,
         {"COMMENT ON SEQUENCE SEQ IS '新的'"}, "新的"},
        {"a generator whose description is unchanged but for blanks", "SEQ", false, " 新的\r\n",
         false, {}, "新的"},
        {"a generator's description cleared", "SEQ", false, "", false,
         {"COMMENT ON SEQUENCE SEQ IS ''"}, ""},
        {"a new exception", "E2", true, quoted, false,
         {"CREATE EXCEPTION E2 'boom'", "COMMENT ON EXCEPTION E2 IS " + quotedLiteral}, quoted},
        {"an exception whose description alone changed", "E1", false, "新的", false,
         {"COMMENT ON EXCEPTION E1 IS '新的'"}, "新的"},
        {"only SQL: the comment goes to a tab, nothing runs", "E1", false, "不写", true,
         {"COMMENT ON EXCEPTION E1 IS '不写'"}, "新的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.statements.clear();
        log.tabs.clear();
        log.onlySql = c.onlySql;
        const bool generator = c.object[0] != 'E';
        std::string stored;
        if (generator) {
            GeneratorFields fields = c.isNew ? GeneratorFields{} : ReadGenerator(*dialect2, c.object);
            const int value = c.isNew ? 3 : static_cast<int>(fields.value);
            EXPECT_EQ(ApplyGenerator(fields, c.object, value, c.description, 2, log.handOver()),
                      static_cast<int>(c.statements.size()));
            stored = ReadGenerator(*dialect2, c.object).description;
        } else {
            ExceptionFields fields = c.isNew ? ExceptionFields{} : ReadException(*dialect2, c.object);
            const std::string message = c.isNew ? "boom" : fields.message;
            EXPECT_EQ(ApplyException(fields, c.object, message, c.description, 2, log.handOver()),
                      static_cast<int>(c.statements.size()));
            stored = ReadException(*dialect2, c.object).description;
        }
        EXPECT_EQ(log.statements, c.statements);
        EXPECT_EQ(log.tabs, c.onlySql ? c.statements : std::vector<std::string>{});
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(ObjectDdlTest, ExceptionWithoutMessageIsRefused) {
    ExceptionFields stored;
    try {
        ApplyException(stored, "E1", " \r\n ", "", 2, log.handOver());
        ADD_FAILURE() << "accepted";
    } catch (const InputWarning& e) {
        EXPECT_STREQ(e.what(), "异常提示不能为空!");
    }
    EXPECT_TRUE(log.statements.empty());
}

// --- external functions ---

TEST(BuildArgumentList, BuildsTheArgumentPart) {
    struct Case {
        const char* label;
        std::vector<FunctionArgument> rows;
        const char* text;  // the result, or the error's text
        bool fails;
    };
    const Case cases[] = {
        {"value and returned reference",
         {{"INTEGER", "value", "N"}, {"INTEGER", "reference", "Y"}},
         "INTEGER by value\r\n RETURNS INTEGER",
         false},
        {"blank types skipped, items joined",
         {{" CSTRING(10) ", "", "N"},
          {"  ", "value", "Y"},
          {"SMALLINT", "Descriptor ", "N"},
          {"DOUBLE PRECISION", "value", "Y"}},
         "CSTRING(10) , SMALLINT by descriptor\r\n RETURNS DOUBLE PRECISION by value",
         false},
        {"only the returned one",
         {{"BLOB", "blob descriptor", "Y"}},
         "\r\n RETURNS BLOB by blob descriptor",
         false},
        {"two returned",
         {{"INTEGER", "", "Y"}, {"INTEGER", "", "Y"}},
         "只能设置一个返回参数!",
         true},
        {"none returned", {{"INTEGER", "", "N"}}, "必需设置一个返回参数!", true},
        {"no rows", {}, "必需设置一个返回参数!", true},
        {"a type that is no type",
         {{"INTEGER); drop table t; --", "", "Y"}},
         "参数类型不合法:INTEGER); drop table t; --",
         true},
        {"an unknown mechanism",
         {{"INTEGER", "scalar_array x", "Y"}},
         "传输方式不合法:scalar_array x",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            EXPECT_EQ(BuildArgumentList(c.rows), c.text);
            EXPECT_FALSE(c.fails);
        } catch (const UserError& e) {
            EXPECT_TRUE(c.fails);
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

// The engine declares a function without loading its library; the first call reports it.
TEST_F(ObjectDdlTest, FunctionWhoseLibraryDoesNotExist) {
    FunctionFields stored;
    const std::vector<FunctionArgument> rows = {
        {"INTEGER", "", "N"}, {"CSTRING(10)", "", "N"}, {"INTEGER", "value", "Y"}};
    EXPECT_EQ(ApplyExternalFunction(stored, "f_missing", " fn_entry ", "no_such_lib", rows, 2,
                                    log.handOver()),
              1);
    EXPECT_EQ(log.statements,
              (std::vector<std::string>{
                  "DECLARE EXTERNAL FUNCTION F_MISSING INTEGER , CSTRING(10)\r\n RETURNS "
                  "INTEGER by value\r\n  ENTRY_POINT 'fn_entry'  MODULE_NAME 'no_such_lib';"}));
    EXPECT_EQ(stored.name, "F_MISSING");
    try {
        db.run("select F_MISSING(1, 'a') from rdb$database");
        ADD_FAILURE() << "called";
    } catch (const fb::Error& e) {
        EXPECT_NE(std::string(e.what()).find("module name or entrypoint could not be found"),
                  std::string::npos)
            << e.what();
    }

    const FunctionFields read = ReadExternalFunction(*dialect2, "F_MISSING");
    EXPECT_EQ(read.entryPoint, "fn_entry");
    EXPECT_EQ(read.module, "no_such_lib");
    EXPECT_EQ(read.returnArgument, 0);
    // The returned value is kept as the first argument row.
    EXPECT_EQ(read.arguments, (std::vector<FunctionArgument>{{"INTEGER", "value", "Y"},
                                                             {"INTEGER", "reference", "N"},
                                                             {"CSTRING(10)", "reference", "N"}}));
}

TEST_F(ObjectDdlTest, FunctionReturningAParameterMarksThatRow) {
    db.run(
        "declare external function F_PAR integer, cstring(20), numeric(18,6) by descriptor "
        "returns parameter 2 entry_point 'e' module_name 'm'");
    const FunctionFields read = ReadExternalFunction(*dialect2, "F_PAR");
    EXPECT_EQ(read.returnArgument, 2);
    EXPECT_EQ(read.arguments,
              (std::vector<FunctionArgument>{{"INTEGER", "reference", "N"},
                                             {"CSTRING(20)", "reference", "Y"},
                                             {"NUMERIC(18,6)", "descriptor", "N"}}));
}

TEST_F(ObjectDdlTest, ArgumentSyntaxTheServerRefusesShowsItsMessage) {
    FunctionFields stored;
    try {
        ApplyExternalFunction(stored, "F1", "e", "m",
                              {{"INTEGER", "value", "N"}, {"INTEGER", "", "Y"}}, 2, log.handOver());
        ADD_FAILURE() << "declared";
    } catch (const fb::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Token unknown"), std::string::npos) << e.what();
    }
    EXPECT_EQ(stored.name, "");
    EXPECT_EQ(countOf("rdb$functions"), 0);
}

TEST_F(ObjectDdlTest, ExistingFunctionChangesEntryPointAndModuleOnly) {
    db.run(
        "declare external function F1 integer returns integer by value "
        "entry_point 'e1' module_name 'lib1'");
    FunctionFields stored = ReadExternalFunction(*dialect2, "F1");
    const std::vector<FunctionArgument> ignored = {{"BLOB", "", "Y"}};
    EXPECT_EQ(ApplyExternalFunction(stored, "F1", " e1 ", "lib1 ", ignored, 2, log.handOver()), 0);
    EXPECT_EQ(ApplyExternalFunction(stored, "F1", "e2", "lib'2", ignored, 2, log.handOver()), 1);
    EXPECT_EQ(log.statements, (std::vector<std::string>{
                                  "ALTER EXTERNAL FUNCTION  F1  ENTRY_POINT 'e2'  MODULE_NAME "
                                  "'lib''2';"}));
    const FunctionFields read = ReadExternalFunction(*dialect2, "F1");
    EXPECT_EQ(read.entryPoint, "e2");
    EXPECT_EQ(read.module, "lib'2");
    EXPECT_EQ(read.arguments.size(), 2u);
}

TEST_F(ObjectDdlTest, FunctionInputThatIsRefused) {
    struct Case {
        const char* entry;
        const char* module;
        const char* warning;
    };
    const Case cases[] = {
        {"  ", "lib", "调用函数不能为空!"},
        {"e", " ", "动态库名不能为空!"},
        {"e", "lib.so", "动态库名不需要输入后缀!"},
        {"e", "my.lib", "动态库名不需要输入后缀!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        FunctionFields stored;
        try {
            ApplyExternalFunction(stored, "F1", c.entry, c.module, {{"INTEGER", "", "Y"}}, 2,
                                  log.handOver());
            ADD_FAILURE() << "accepted";
        } catch (const InputWarning& e) {
            EXPECT_STREQ(e.what(), c.warning);
        }
    }
    EXPECT_TRUE(log.statements.empty());
}

TEST_F(ObjectDdlTest, UnknownFunctionReadsEmpty) {
    const FunctionFields read = ReadExternalFunction(*dialect2, "NOPE");
    EXPECT_EQ(read.name, "");
    EXPECT_EQ(read.entryPoint, "");
    EXPECT_TRUE(read.arguments.empty());
}

}  // namespace
