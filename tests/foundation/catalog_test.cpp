// The shared catalog look-ups, against real databases of each SQL dialect.
#include "foundation/catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_database.h"

using testing_support::TempDatabase;

// Test-only comparison and printing, found by argument-dependent look-up.
namespace catalog {

bool operator==(const Column& a, const Column& b) {
    return a.name == b.name && a.computed == b.computed && a.computedBy == b.computedBy;
}

void PrintTo(const Column& column, std::ostream* out) {
    *out << column.name << (column.computed ? " computed" : "")
         << (column.computedBy ? " computed-by" : "");
}

}  // namespace catalog

namespace {

using Names = std::vector<std::string>;

// Tables of every kind the look-ups tell apart: ordinary, global temporary, a view with a
// plain and an expression column, and a table with a COMPUTED BY column declared between
// stored ones.
constexpr const char* kSchema =
    "create table zeta (id integer not null primary key, c computed by (id + 1), "
    "b_name varchar(10));"
    "create table alpha (x integer);"
    "create view v_alpha (x2, doubled) as select x, x * 2 from alpha;"
    "create global temporary table gtt (g integer) on commit delete rows";

struct ColumnCase {
    const char* table;
    catalog::ColumnOrder order;
    std::vector<catalog::Column> expected;
};

const ColumnCase kColumnCases[] = {
    {"ZETA",
     catalog::ColumnOrder::ByPosition,
     {{"ID", false, false}, {"C", true, true}, {"B_NAME", false, false}}},
    {"ZETA",
     catalog::ColumnOrder::ByName,
     {{"B_NAME", false, false}, {"C", true, true}, {"ID", false, false}}},
    // A view's expression is computed, yet the catalog keeps no source for it.
    {"V_ALPHA", catalog::ColumnOrder::ByPosition, {{"X2", false, false}, {"DOUBLED", true, false}}},
    {"GTT", catalog::ColumnOrder::ByName, {{"G", false, false}}},
    // Names are matched exactly: no case folding, no padding, no system columns.
    {"zeta", catalog::ColumnOrder::ByName, {}},
    {"NO_SUCH_TABLE", catalog::ColumnOrder::ByName, {}},
    {"RDB$DATABASE", catalog::ColumnOrder::ByPosition, {}},
};

class CatalogTest : public ::testing::TestWithParam<int> {
protected:
    CatalogTest() : m_db(kSchema, TempDatabase::Location::Embedded, GetParam()) {}
    fb::Connection& connection() { return m_db.connection(); }

    TempDatabase m_db;
};

TEST_P(CatalogTest, UserTablesByKindInNameOrder) {
    EXPECT_EQ(catalog::UserTableNames(connection()), (Names{"ALPHA", "ZETA"}));
    EXPECT_EQ(catalog::UserTableNames(connection(), catalog::TableKinds::AllButViews),
              (Names{"ALPHA", "GTT", "ZETA"}));
}

TEST_P(CatalogTest, TableColumnsInEitherOrderWithComputedFlags) {
    for (const ColumnCase& c : kColumnCases) {
        SCOPED_TRACE(std::string(c.table) +
                     (c.order == catalog::ColumnOrder::ByName ? " by name" : " by position"));
        EXPECT_EQ(catalog::TableColumns(connection(), c.table, c.order), c.expected);
    }
}

TEST_P(CatalogTest, ColumnNamesInNameOrder) {
    EXPECT_EQ(catalog::TableColumnNames(connection(), "ZETA"), (Names{"B_NAME", "C", "ID"}));
    EXPECT_TRUE(catalog::TableColumnNames(connection(), "V_NONE").empty());
}

// The name is bound, so a name holding SQL finds nothing instead of changing the query.
TEST_P(CatalogTest, ReadByNameBindsTheName) {
    constexpr const char* sql =
        "select rdb$relation_name, rdb$relation_type from rdb$relations "
        "where rdb$relation_name = :name";
    const fb::ResultSet found = catalog::ReadByName(connection(), sql, "V_ALPHA");
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.rows[0].at(1).integerDigits(), 1);
    EXPECT_TRUE(catalog::ReadByName(connection(), sql, "X' or '1' = '1").rows.empty());
}

INSTANTIATE_TEST_SUITE_P(Dialects, CatalogTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Dialect" + std::to_string(info.param);
                         });

// Quoted names keep their case, blanks and quotes, in the catalog and in what comes back.
TEST(CatalogQuotedNames, ComeBackAsTheCatalogSpellsThem) {
    TempDatabase db(
        "create table \"it's a \"\"table\"\"\" (\"b c\" integer, \"A\" integer);"
        "create table \"lower\" (x integer)");
    EXPECT_EQ(catalog::UserTableNames(db.connection()), (Names{"it's a \"table\"", "lower"}));
    EXPECT_EQ(catalog::TableColumnNames(db.connection(), "it's a \"table\""), (Names{"A", "b c"}));
}

}  // namespace
