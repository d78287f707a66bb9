// Ordering the chosen tables by their references, against lists and a real catalog.
#include "transfer/table_order.h"

#include <gtest/gtest.h>

#include "support/temp_database.h"
#include "transfer/target_table.h"
#include "transfer_fixture.h"

namespace {

using transfer::OrderTablesByReferences;
using transfer::PlannedTable;
using transfer::Reference;
using transfer::TableEntry;
using transfer_testing::Chosen;

std::vector<std::string> targetsOf(const transfer::TransferPlan& plan) {
    std::vector<std::string> names;
    for (const PlannedTable& t : plan.tables) names.push_back(t.target);
    return names;
}

TEST(OrderTablesByReferences, PutsReferencedTablesFirst) {
    const std::vector<std::string> tables = {"A",        "B",    "C",      "D",     "DEPARTMENT",
                                             "EMPLOYEE", "ITEM", "ORDERS", "SALES", "X"};
    struct Case {
        const char* what;
        std::vector<TableEntry> list;
        std::vector<Reference> references;
        std::vector<std::string> order;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"child listed first",
         {Chosen("item", "ITEM"), Chosen("orders", "ORDERS")},
         {{"ITEM", "ORDERS"}},
         {"ORDERS", "ITEM"},
         {}},
        {"a chain",
         {Chosen("a", "A"), Chosen("b", "B"), Chosen("c", "C")},
         {{"A", "B"}, {"B", "C"}},
         {"C", "B", "A"},
         {}},
        {"a parent two levels up listed between",
         {Chosen("a", "A"), Chosen("c", "C"), Chosen("b", "B")},
         {{"A", "B"}, {"B", "C"}},
         {"C", "B", "A"},
         {}},
        {"list order kept without references",
         {Chosen("d", "D"), Chosen("a", "A")},
         {},
         {"D", "A"},
         {}},
        {"a referenced table not chosen is not needed",
         {Chosen("item", "ITEM")},
         {{"ITEM", "X"}, {"ITEM", "GONE"}},
         {"ITEM"},
         {}},
        {"a table referencing itself",
         {Chosen("a", "A"), Chosen("b", "B")},
         {{"A", "A"}, {"A", "B"}},
         {"B", "A"},
         {"--表 A 引用自身,表内各行按来源顺序接转"}},
        {"a cycle",
         {Chosen("a", "A"), Chosen("b", "B"), Chosen("c", "C")},
         {{"A", "B"}, {"B", "A"}, {"A", "C"}},
         {"C", "A", "B"},
         {"--表 A, B 之间循环引用,按列表顺序接转"}},
        {"a table referencing a cycle waits until the cycle is broken",
         {Chosen("sales", "SALES"), Chosen("employee", "EMPLOYEE"), Chosen("dept", "DEPARTMENT")},
         {{"SALES", "EMPLOYEE"}, {"EMPLOYEE", "DEPARTMENT"}, {"DEPARTMENT", "EMPLOYEE"}},
         {"EMPLOYEE", "SALES", "DEPARTMENT"},
         {"--表 EMPLOYEE, DEPARTMENT 之间循环引用,按列表顺序接转"}},
        {"a cycle waiting on another cycle",
         {Chosen("a", "A"), Chosen("b", "B"), Chosen("c", "C"), Chosen("d", "D")},
         {{"A", "B"}, {"B", "A"}, {"B", "C"}, {"C", "D"}, {"D", "C"}},
         {"C", "D", "A", "B"},
         {"--表 C, D 之间循环引用,按列表顺序接转", "--表 A, B 之间循环引用,按列表顺序接转"}},
        {"a cycle of three broken once",
         {Chosen("a", "A"), Chosen("b", "B"), Chosen("c", "C")},
         {{"A", "B"}, {"B", "C"}, {"C", "A"}, {"C", "B"}},
         {"A", "B", "C"},
         {"--表 A, B, C 之间循环引用,按列表顺序接转"}},
        {"typed names in any case",
         {Chosen("o", " orders "), Chosen("i", "Item")},
         {{"ITEM", "ORDERS"}},
         {"ORDERS", "ITEM"},
         {}},
        {"two rows into one target: the first",
         {Chosen("a1", "A"), Chosen("a2", "a"), Chosen("b", "B")},
         {},
         {"A", "B"},
         {}},
        {"unchosen rows and rows without a target",
         {{false, "a", false, "A"}, Chosen("b", ""), Chosen("c", "C")},
         {},
         {"C"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const transfer::TransferPlan plan = OrderTablesByReferences(c.list, tables, c.references);
        EXPECT_EQ(targetsOf(plan), c.order);
        EXPECT_EQ(plan.notes, c.notes);
    }
}

TEST(OrderTablesByReferences, SourcesStayAsListed) {
    const auto plan = OrderTablesByReferences({Chosen("lower_case", "A", true)}, {"A"}, {});
    ASSERT_EQ(plan.tables.size(), 1u);
    EXPECT_EQ(plan.tables[0], (PlannedTable{"lower_case", "A", true}));
}

TEST(OrderTablesByReferences, RefusesMissingTargetsAndSources) {
    try {
        OrderTablesByReferences({Chosen("a", "A"), Chosen("n", "NOPE")}, {"A"}, {});
        FAIL() << "no error";
    } catch (const transfer::MissingTargetTableError& e) {
        EXPECT_STREQ(e.what(), "系统错误,目标表名不存在:NOPE");
    }
    try {
        OrderTablesByReferences({Chosen(" ", "A")}, {"A"}, {});
        FAIL() << "no error";
    } catch (const transfer::MissingSourceTableError& e) {
        EXPECT_STREQ(e.what(), "系统错误,来源表名为空:A");
    }
}

TEST(TransferPlan, EmptiesChildrenBeforeParents) {
    const auto plan = OrderTablesByReferences(
        {Chosen("i", "ITEM", true), Chosen("x", "X"), Chosen("o", "ORDERS", true)},
        {"ITEM", "ORDERS", "X"}, {{"ITEM", "ORDERS"}});
    EXPECT_EQ(targetsOf(plan), (std::vector<std::string>{"X", "ORDERS", "ITEM"}));
    EXPECT_EQ(plan.tablesToEmpty(), (std::vector<std::string>{"ITEM", "ORDERS"}));
}

TEST(PlanTableTransfer, ReadsReferencesFromTheTargetCatalog) {
    testing_support::TempDatabase target(
        "create table orders (id integer not null primary key);"
        "create table item (id integer not null primary key, order_id integer "
        "references orders(id));"
        "create table note (id integer not null primary key, item_id integer references item(id))");
    const auto plan = transfer::PlanTableTransfer(
        target.connection(),
        {Chosen("note", "NOTE"), Chosen("item", "ITEM"), Chosen("orders", "ORDERS")});
    EXPECT_EQ(targetsOf(plan), (std::vector<std::string>{"ORDERS", "ITEM", "NOTE"}));
}

// LEAD refers to " LEAD", another table: the catalog's names keep the blank that begins them.
TEST(PlanTableTransfer, KeepsTablesWhoseNamesBeginWithABlankApart) {
    testing_support::TempDatabase target(
        "create table \" LEAD\" (id integer not null primary key);"
        "create table lead (id integer not null primary key, up integer "
        "references \" LEAD\"(id))");
    const auto plan = transfer::PlanTableTransfer(
        target.connection(), {Chosen("lead", "LEAD"), Chosen(" lead", " LEAD")});
    EXPECT_EQ(targetsOf(plan), (std::vector<std::string>{" LEAD", "LEAD"}));
    ASSERT_EQ(plan.tables.size(), 2u);
    EXPECT_EQ(plan.tables[0].source, " lead");
}

}  // namespace
