// Completion fed from a real database: column and parameter entries with their true types,
// the per-database cache, odd names, and the object names given to the highlighter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "platform/dataset/data_set.h"
#include "recording_dialogs.h"
#include "support/temp_database.h"
#include "workbench/qt_text.h"
#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/sql_highlighter.h"

namespace {

using testing_support::TempDatabase;

// ORDERS has one column of each type checked below. TMP is altered and dropped by tests. The
// quoted table has '=', a backslash, braces and '%' in its names. The p_object row makes my_prog
// appear among the procedures.
constexpr const char* kDdl =
    "create table ORDERS (ID integer, NAME varchar(40), AMOUNT numeric(15,2), "
    "PRICE numeric(18,2), RATE double precision, BIG bigint, FLAG boolean, "
    "SMALLN numeric(4,1), NOTE blob sub_type 1, CODE char(3), DAY_ON date);"
    "create table TMP (X integer);"
    "create table \"ODD=NAME\" (\"A=B\" integer, \"X\\Y\" varchar(5), \"C{D}%\" smallint);"
    "create view ORDER_IDS as select ID from ORDERS;"
    "create table p_object (obj_name varchar(60), data blob sub_type 1);"
    "insert into p_object values ('my_prog', 'x')";

// An expected entry is the name, then \column{}, then the teal colour tag, then the type in
// \HINT{}.
std::string hint(const std::string& name, const std::string& type) {
    return name + "\\column{}\\color{clTeal}\\HINT{" + type + "}";
}

// Splits an entry list with ItemListFromText, so comparisons do not depend on the separator.
std::vector<std::string> lines(const std::string& itemsText) {
    std::vector<std::string> out;
    for (const QString& item : ItemListFromText(toQString(itemsText)))
        out.push_back(fromQString(item));
    return out;
}

class CompletionCatalogTest : public ::testing::Test {
protected:
    TempDatabase db{kDdl};
    // The pointer is set in SetUp, and it stays null if the fixture's connection fails.
    Tdatabase_rec* rec = nullptr;

    void SetUp() override {
        // The procedure has two inputs and two outputs, and all four must come back as parameter
        // entries.
        db.connection().executeDirect(
            "create procedure GET_TOTAL (A_ID integer, A_FROM timestamp) "
            "returns (TOTAL numeric(18,2), RATIO double precision) as begin suspend; end");
        rec = &GetDatabaseRec("CompletionDb", 0);
        std::string error;
        // The record connects to the temporary database, and any error text stops the test.
        ConnectDbExpress(rec->connection, "", db.file(), db.user(), db.password(), error);
        ASSERT_EQ(error, "");
    }
    // Freeing the records makes each test start with an empty completion cache.
    void TearDown() override { FreeDatabaseRecs(); }

    std::string columns(const std::string& name, bool refresh = false) {
        // The null stands for no designer rows, and true asks for columns rather than parameters.
        return BuildCompletionList(rec, name, refresh, nullptr, true);
    }
    void expectCacheNeverEmpty() {
        // No cache entry may hold an empty answer.
        for (int i = 0; i < rec->completion_cache.count(); ++i)
            EXPECT_NE(rec->completion_cache.valueAt(i), "") << rec->completion_cache.lineAt(i);
    }
};

TEST_F(CompletionCatalogTest, ColumnsShowTheirTrueTypesInPositionOrder) {
    // A lower-case name is resolved the same way as its upper-case form.
    std::string text = columns("orders");
    EXPECT_EQ(
        lines(text),
        (std::vector<std::string>{
            hint("ID", "INTEGER"), hint("NAME", "VARCHAR(40)"), hint("AMOUNT", "NUMERIC(15,2)"),
            hint("PRICE", "NUMERIC(18,2)"), hint("RATE", "DOUBLE PRECISION"), hint("BIG", "BIGINT"),
            hint("FLAG", "BOOLEAN"), hint("SMALLN", "NUMERIC(4,1)"),
            hint("NOTE", "BLOB SUB_TYPE 1"), hint("CODE", "CHAR(3)"), hint("DAY_ON", "DATE")}));
    // Entries are separated by a carriage return alone.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Eleven entries need 10 carriage returns between them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 10);
    // The answer is cached under the upper-case name.
    EXPECT_EQ(rec->completion_cache.value("ORDERS"), text);
}

TEST_F(CompletionCatalogTest, ProcedureParametersInAndOut) {
    std::vector<std::string> items =
        lines(BuildCompletionList(rec, "Get_Total", false, nullptr, false));
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{hint("A_FROM", "TIMESTAMP"), hint("A_ID", "INTEGER"),
                                               hint("RATIO", "DOUBLE PRECISION"),
                                               hint("TOTAL", "NUMERIC(18,2)")}));
    EXPECT_NE(rec->completion_cache.value("GET_TOTAL"), "");
}

TEST_F(CompletionCatalogTest, CacheAnswersUntilRefreshed) {
    std::string first = columns("TMP");
    EXPECT_EQ(first, hint("X", "INTEGER"));
    // Adding a column does not change what the cache answers.
    db.connection().executeDirect("alter table TMP add Y integer");
    EXPECT_EQ(columns("tmp"), first);  // from the cache
    std::string refreshed = columns("tmp", true);
    // A refresh reads the catalog again and replaces the entry.
    EXPECT_EQ(refreshed, hint("X", "INTEGER") + "\r" + hint("Y", "INTEGER"));
    EXPECT_EQ(rec->completion_cache.value("TMP"), refreshed);
    // Both spellings share one entry.
    EXPECT_EQ(rec->completion_cache.count(), 1);
}

TEST_F(CompletionCatalogTest, HashNameIsReadEveryTimeAndCachedWithoutHash) {
    // A leading '#' bypasses the cache but still stores the answer under the name without '#'.
    EXPECT_EQ(columns("#tmp"), hint("X", "INTEGER"));
    db.connection().executeDirect("alter table TMP add Y integer");
    std::string again = columns("#tmp");
    EXPECT_EQ(again, hint("X", "INTEGER") + "\r" + hint("Y", "INTEGER"));
    EXPECT_EQ(rec->completion_cache.value("TMP"), again);
    EXPECT_FALSE(rec->completion_cache.contains("#TMP"));
    db.connection().executeDirect("alter table TMP add Z integer");
    // The plain name then gets the stored answer without Z.
    EXPECT_EQ(columns("tmp"), again);  // the plain name is answered from the cache
}

TEST_F(CompletionCatalogTest, EmptyAnswersAreNeverCached) {
    struct Case {
        const char* name;
        bool columns;
    };
    // Cases are an unknown object, a procedure asked for columns, a table asked for parameters, an
    // overlong name and an empty name; each answers empty.
    const Case cases[] = {{"NOSUCH", true},
                          {"GET_TOTAL", true},
                          {"ORDERS", false},
                          {"A_NAME_LONGER_THAN_ANY_FIREBIRD_IDENTIFIER_MAY_BE_AT_ALL", true},
                          {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildCompletionList(rec, c.name, false, nullptr, c.columns), "");
    }
    EXPECT_EQ(rec->completion_cache.count(), 0);
    // A table whose columns vanish drops its entry on refresh.
    columns("TMP");
    db.connection().executeDirect("drop table TMP");
    EXPECT_EQ(columns("TMP", true), "");
    EXPECT_EQ(rec->completion_cache.count(), 0);
}

TEST_F(CompletionCatalogTest, OddNamesAreEscapedInEntriesAndCacheNames) {
    std::string text = columns("odd=name");
    EXPECT_EQ(lines(text),
              (std::vector<std::string>{hint("A=B", "INTEGER"), hint("X\\\\Y", "VARCHAR(5)"),
                                        hint("C{D}%", "SMALLINT")}));
    EXPECT_EQ(CompletionCacheKey("odd=name"), "ODD%3DNAME");
    EXPECT_EQ(rec->completion_cache.value("ODD%3DNAME"), text);
    // Escaping keeps '=' from cutting the cache name short.
    EXPECT_EQ(rec->completion_cache.value("ODD"), "");
    EXPECT_EQ(rec->completion_cache.nameAt(0), "ODD%3DNAME");
    db.connection().executeDirect("drop table \"ODD=NAME\"");
    // After the drop, the cached answer is still found.
    EXPECT_EQ(columns("ODD=NAME"), text);  // found again under its escaped name
    expectCacheNeverEmpty();
}

TEST_F(CompletionCatalogTest, CacheKeysEscapeEverySeparator) {
    // Keys are upper-cased and lose a leading '#'. '=', '%', CR and LF are percent-escaped, so
    // "%3D" becomes "%253D" and cannot match an escaped '='. Non-ASCII characters stay, and only
    // ASCII letters change case.
    const std::pair<const char*, const char*> cases[] = {
        {"orders", "ORDERS"},   {"#tmp", "TMP"},  {"a=b", "A%3DB"}, {"50%", "50%25"},
        {"a\r\nb", "A%0D%0AB"}, {"%3D", "%253D"}, {"表x", "表X"},
    };
    for (auto [name, key] : cases) EXPECT_EQ(CompletionCacheKey(name), key) << name;
}

TEST_F(CompletionCatalogTest, DesignerColumnsReplaceTheCatalog) {
    // The designer rows give name, type, length and precision, all as text fields.
    dataset::DataSet rows;
    fb::FieldDef text;
    text.type = fb::DataType::String;
    text.size = 60;
    std::vector<fb::FieldDef> fields;
    for (const char* name : {"field_name", "field_type", "field_length", "field_prec"}) {
        text.name = name;
        fields.push_back(text);
    }
    rows.createDataSet(fields);
    // Length 18 and precision 2 give NUMERIC(18,2). " NAME " is trimmed and its type keeps its
    // case with (20). Empty sizes add nothing. CR, LF and the backslash come out escaped, as the
    // expected entry spells.
    const char* data[][4] = {{"AMOUNT", "NUMERIC", "18", "2"},
                             {" NAME ", "varchar", "20", ""},
                             {"ID", "INTEGER", "", ""},
                             {"ODD\r\nNAME\\", "DOUBLE PRECISION", "", ""}};
    for (auto& row : data) {
        rows.append();
        for (int f = 0; f < 4; ++f) rows.setValue(f, fb::Value::text(row[f]));
        rows.post();
    }
    std::string items = BuildCompletionList(rec, "NEW_TABLE", false, &rows, true);
    EXPECT_EQ(lines(items),
              (std::vector<std::string>{hint("AMOUNT", "NUMERIC(18,2)"),
                                        hint("NAME", "varchar(20)"), hint("ID", "INTEGER"),
                                        hint("ODD\\\\r\\\\nNAME\\\\", "DOUBLE PRECISION")}));
    EXPECT_EQ(rec->completion_cache.value("NEW_TABLE"), items);
    // Building the list walks the rows to their end.
    EXPECT_TRUE(rows.eof());
}

TEST_F(CompletionCatalogTest, NoRecordOrNoConnection) {
    EXPECT_EQ(BuildCompletionList(nullptr, "ORDERS", false, nullptr, true), "");
    std::string cached = columns("ORDERS");
    // Without a connection only the cache answers: TMP is empty, and a refresh answers empty but
    // keeps the stored entry.
    rec->connection.disconnect();
    EXPECT_EQ(columns("ORDERS"), cached);
    EXPECT_EQ(columns("TMP"), "");
    EXPECT_EQ(columns("ORDERS", true), "");
    EXPECT_EQ(rec->completion_cache.value("ORDERS"),
              cached);  // a refresh without connection keeps it
}

TEST_F(CompletionCatalogTest, LoadHighlighterNamesFillsTheLists) {
    // Each catalog category is opened before the load reads it.
    for (CatalogCategory c :
         {CatalogCategory::Tables, CatalogCategory::Views, CatalogCategory::Procedures,
          CatalogCategory::Functions, CatalogCategory::StoredPrograms})
        OpenCatalogDataset(*rec, c);
    // The row position is noted so the check below can show the load restores it.
    rec->dataset(CatalogCategory::Tables).last();
    const int rowBefore = rec->dataset(CatalogCategory::Tables).recNo();

    TSynSQLSyn highlighter;
    highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
    CompletionLists lists;
    // This entry shows that the load leaves paramList alone.
    lists.paramList.add("@kept", 2);
    LoadHighlighterNames(rec, &lists, true, &highlighter);

    EXPECT_EQ(rec->dataset(CatalogCategory::Tables).recNo(), rowBefore);
    EXPECT_EQ(highlighter.KeywordKind(u"orders"), tkTableName);
    EXPECT_EQ(highlighter.KeywordKind(u"order_ids"), tkTableName);
    EXPECT_EQ(highlighter.KeywordKind(u"get_total"), tkProcedure);
    EXPECT_EQ(highlighter.KeywordKind(u"my_prog"), tkProcedure);
    // "new", like "old", is listed as a table name.
    EXPECT_EQ(highlighter.KeywordKind(u"new"), tkTableName);
    const QString table = "\\color{clMaroon}%1\\";
    for (const char* name :
         {"orders", "order_ids", "tmp", "odd=name", "new", "old", "rdb$relations"})
        EXPECT_TRUE(lists.tableList.contains(table.arg(name))) << name;
    EXPECT_TRUE(lists.procedureList.contains("\\color{clPurple}get_total\\"));
    EXPECT_TRUE(lists.procedureList.contains("\\color{clPurple}my_prog\\"));
    EXPECT_EQ(lists.procedureList.count(), 2);
    EXPECT_TRUE(lists.functionlist.contains("\\color{clPurple}avg\\"));
    EXPECT_EQ(lists.functionlist.count(), 78);
    EXPECT_TRUE(lists.KeyList.contains("\\color{clNavy}select\\"));
    EXPECT_TRUE(lists.KeyList.contains("\\color{clTeal}varchar\\"));
    EXPECT_EQ(lists.KeyList.count(), 245 + 13);
    EXPECT_EQ(lists.paramList.count(), 1);  // not the lists of the highlighter

    // Each load replaces the names: a dropped table leaves the lists.
    db.connection().executeDirect("drop table TMP");
    OpenCatalogDataset(*rec, CatalogCategory::Tables);
    LoadHighlighterNames(rec, &lists, false, &highlighter);
    EXPECT_FALSE(lists.tableList.contains(table.arg("tmp")));
    EXPECT_FALSE(lists.tableList.contains(table.arg("new")));
    EXPECT_TRUE(lists.tableList.contains(table.arg("orders")));
}

TEST_F(CompletionCatalogTest, LoadHighlighterNamesNeedsAllThree) {
    TSynSQLSyn highlighter;
    CompletionLists lists;
    lists.KeyList.add("kept");
    // Each call lacks one of record, lists and highlighter, and none of them changes anything.
    LoadHighlighterNames(nullptr, &lists, true, &highlighter);
    LoadHighlighterNames(rec, &lists, true, nullptr);
    LoadHighlighterNames(rec, nullptr, true, &highlighter);
    EXPECT_EQ(lists.KeyList.entries(), QStringList{"kept"});
    EXPECT_TRUE(highlighter.syntax().TableNames().isEmpty());
}

TEST_F(CompletionCatalogTest, LoadHighlighterNamesReportsABadExtraWordOnce) {
    RecordingDialogs dialogs;
    TSynSQLSyn highlighter;
    highlighter.setSQLDialect(TSQLDialect::sqlInterbase6);
    // For the "Key" kind the extra words are SELECT, which duplicates a built-in keyword, and the
    // new word upsert.
    highlighter.setOnGetExtraKeywords([](const std::string&, const std::string& kind) {
        return kind == "Key" ? std::string("SELECT,upsert") : std::string();
    });
    OpenCatalogDataset(*rec, CatalogCategory::Tables);
    CompletionLists lists;
    LoadHighlighterNames(rec, &lists, true, &highlighter);
    // The duplicate gives one warning with the lower-cased word, and loading goes on to add upsert
    // and the tables.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].type, DialogType::Warning);
    EXPECT_EQ(dialogs.messages[0].text, "Keyword \"select\" already in list");
    EXPECT_TRUE(lists.KeyList.contains("\\color{clNavy}upsert\\"));
    EXPECT_TRUE(lists.tableList.contains("\\color{clMaroon}orders\\"));
}

}  // namespace
