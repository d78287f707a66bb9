// The table designer's completion entries on a real database: the designed table's columns from
// the column grid (NEW and OLD being the designed table), the others from the catalog, and the
// table's cached entry built, kept and rebuilt as the designer's state asks.
#include "designers/table_design_completion.h"

#include <gtest/gtest.h>

#include "designer_fixture.h"
#include "workbench/sqledit/completion_lists.h"

using namespace designer_testing;

namespace {

constexpr const char* kDdl =
    "create table parent (id integer not null primary key, code varchar(10));"
    "create table t (id integer not null primary key, qty numeric(9,2));";
// Its body holds ";": it runs as one statement.
constexpr const char* kProcedure =
    "create procedure p_sum (a integer, b varchar(5)) returns (total integer) as "
    "begin total = a; suspend; end";

std::string entry(const char* name, const char* type) {
    return std::string(name) + "\\column{}\\color{clTeal}\\HINT{" + type + "}";
}

class DesignCompletionTest : public ::testing::Test {
protected:
    DesignerDatabase db{"CompletionDb", kDdl};
    std::unique_ptr<TableDesign> design = LoadedDesign(db.connection(), "T");

    void SetUp() override { db.run(kProcedure); }

    // A column typed into the grid and not yet created.
    void appendNote() {
        const int row = design->AppendColumn();
        design->SetColumnValue(row, "field_name", fb::Value::text("NOTE"));
        design->SetColumnValue(row, "field_type", fb::Value::text("VARCHAR"));
        design->SetColumnValue(row, "field_length", fb::Value::integer(30));
    }
    std::string cached(const char* table) {
        return db.rec().completion_cache.value(CompletionCacheKey(table));
    }
};

TEST_F(DesignCompletionTest, NewAndOldAreTheDesignedTableWithTheGridsColumns) {
    appendNote();
    const std::string grid = entry("ID", "INTEGER") + "\r" + entry("QTY", "NUMERIC(9,2)") + "\r" +
                             entry("NOTE", "VARCHAR(30)");
    const struct {
        const char* name;
        bool columns;
        std::string items;
    } cases[] = {
        {"new", true, grid},
        {"OLD", true, grid},
        {"t", true, grid},
        {"parent", true, entry("ID", "INTEGER") + "\r" + entry("CODE", "VARCHAR(10)")},
        {"new", false, ""},  // a procedure named NEW: there is none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveCompletionTable(*design, &db.rec(), c.name, c.columns), c.items);
    }
    // A procedure's parameters come in the catalog's order, whatever it is.
    const std::string parameters = ResolveCompletionTable(*design, &db.rec(), "p_sum", false);
    for (const std::string& parameter :
         {entry("A", "INTEGER"), entry("B", "VARCHAR(5)"), entry("TOTAL", "INTEGER")})
        EXPECT_NE(parameters.find(parameter), std::string::npos) << parameters;
    // The grid's entry is what the cache now holds for the table.
    EXPECT_EQ(cached("T"), grid);
}

TEST_F(DesignCompletionTest, TheTablesEntryIsKeptUntilItsColumnsChangeAndRebuiltThen) {
    RefreshCompletionCache(*design, &db.rec(), false);
    const std::string loaded = entry("ID", "INTEGER") + "\r" + entry("QTY", "NUMERIC(9,2)");
    EXPECT_EQ(design->own_entries, loaded);
    appendNote();
    RefreshCompletionCache(*design, &db.rec(), false);
    EXPECT_EQ(design->own_entries, loaded);
    RefreshCompletionCache(*design, &db.rec(), true);
    EXPECT_EQ(design->own_entries, loaded + "\r" + entry("NOTE", "VARCHAR(30)"));
    EXPECT_EQ(cached("T"), design->own_entries);
}

// Script mode, and a new table without a name, keep nothing under the table's name.
TEST_F(DesignCompletionTest, NothingIsCachedInScriptModeOrWithoutATableName) {
    auto script = LoadedDesign(db.connection(), "T", DesignKind::Table, true);
    RefreshCompletionCache(*script, &db.rec(), true);
    EXPECT_EQ(script->own_entries, "");
    EXPECT_EQ(cached("T"), "");

    TableDesign unnamed;
    unnamed.is_new = true;
    unnamed.AppendColumn();
    RefreshCompletionCache(unnamed, &db.rec(), false);
    EXPECT_EQ(ResolveCompletionTable(unnamed, &db.rec(), "NEW", true), "");
    EXPECT_EQ(db.rec().completion_cache.count(), 0);
}

}  // namespace
