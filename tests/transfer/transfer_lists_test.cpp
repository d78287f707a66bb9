// The list commands of the wizard's second step and the column mapping.
#include "transfer/transfer_lists.h"

#include <gtest/gtest.h>

#include "transfer/field_map.h"

namespace {

using transfer::Choice;
using transfer::ColumnEntry;
using transfer::SelectionCommand;
using transfer::TableEntry;

// Writes each table as its check, Y or N, then its delete mark, D or -, plus a space, so "Y- YD "
// is two checked tables of which only the second is marked for delete.
std::string marks(const std::vector<TableEntry>& tables) {
    std::string text;
    for (const TableEntry& t : tables) text += std::string(t.sel ? "Y" : "N") + (t.is_delete ? "D" : "-") + " ";
    return text;
}

TEST(SetSelection, ActsOnTwoOrMoreSelectedRowsElseOnAll) {
    struct Case {
        const char* what;
        SelectionCommand command;
        std::vector<int> selected;
        std::string expected;
    };
    // The rows start as Y- YD Y- ND. A single selected row does not limit a command, so the {1}
    // case unchecks all four rows. Unchecking also clears a delete mark, as B and D show there,
    // while Invert flips only the check and keeps the D on B and D.
    const Case cases[] = {
        {"全选, none selected", SelectionCommand::SelectAll, {}, "Y- YD Y- YD "},
        {"取消, two selected", SelectionCommand::SelectNone, {0, 2}, "N- YD N- ND "},
        {"取消, one selected", SelectionCommand::SelectNone, {1}, "N- N- N- N- "},
        {"返选, all", SelectionCommand::Invert, {}, "N- ND N- YD "},
        {"返选, two selected", SelectionCommand::Invert, {2, 3}, "Y- YD N- YD "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt for each case, so no command sees what the one before it left.
        std::vector<TableEntry> tables = {
            {true, "A", false, ""}, {true, "B", true, ""}, {true, "C", false, ""},
            {false, "D", true, ""}};
        transfer::SetSelection(tables, c.command, c.selected);
        EXPECT_EQ(marks(tables), c.expected);
    }
}

TEST(SetSelection, ColumnsHaveNoDeleteMark) {
    // Default-constructed columns are not Yes, so Invert with nothing selected makes rows 0 and 2
    // Yes and the row set to Yes becomes No.
    std::vector<ColumnEntry> columns(3);
    columns[1].sel = Choice::Yes;
    transfer::SetSelection(columns, SelectionCommand::Invert, {});
    EXPECT_EQ(columns[0].sel, Choice::Yes);
    EXPECT_EQ(columns[1].sel, Choice::No);
    EXPECT_EQ(columns[2].sel, Choice::Yes);
}

TEST(MarkChosenForDelete, MarksExactlyTheChosenTables) {
    std::vector<TableEntry> tables = {{true, "A", false, ""}, {false, "B", true, ""}};
    // Only a checked table gets the mark; B, unchecked, loses the mark it had.
    transfer::MarkChosenForDelete(tables);
    EXPECT_EQ(marks(tables), "YD N- ");
}

// A blank that begins a column's name is part of it, as with tables; trailing ones go.
TEST(ListSourceColumns, ChecksEveryColumnAndProposesTargetsInAnyCase) {
    // Trailing blanks are cut from each source name but a leading one stays, so " name " becomes "
    // name". Targets match regardless of case, yet " c" pairs with the target " c" and "c" with
    // "c". "extra", having no target, gets an empty target name and is still checked.
    const auto columns = transfer::ListSourceColumns({"Id", " name ", "extra", " c", "c"},
                                                     {"ID", "NAME", "c", " c"});
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].to_name, "ID");
    EXPECT_EQ(columns[1].from_name, " name");
    EXPECT_EQ(columns[1].to_name, "NAME");
    EXPECT_EQ(columns[2].to_name, "");
    EXPECT_EQ(columns[3].from_name, " c");
    EXPECT_EQ(columns[3].to_name, " c");
    EXPECT_EQ(columns[4].to_name, "c");
    for (const ColumnEntry& c : columns) EXPECT_EQ(c.sel, Choice::Yes);
}

// A blank that begins a table's name is part of it: " LEAD" and LEAD are two tables.
TEST(ListSourceTables, KeepsABlankThatBeginsAName) {
    // " LEAD" pairs with " LEAD" although LEAD comes first among the targets; "Pair " loses its
    // trailing blank and then matches PAIR regardless of case.
    const auto tables =
        transfer::ListSourceTables({" LEAD", "LEAD", "Pair "}, {"LEAD", " LEAD", "PAIR"});
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].from_name, " LEAD");
    EXPECT_EQ(tables[0].to_name, " LEAD");
    EXPECT_EQ(tables[1].from_name, "LEAD");
    EXPECT_EQ(tables[1].to_name, "LEAD");
    EXPECT_EQ(tables[2].from_name, "Pair");
    EXPECT_EQ(tables[2].to_name, "PAIR");
}

TEST(FieldMap, ProposesKeepsAndStores) {
    std::vector<ColumnEntry> columns;
    transfer::AppendSourceFields(columns, "other", {"X"});
    transfer::AppendSourceFields(columns, "items", {"id", "Label", "gone", "picked"});
    columns[4].field_name = "LABEL";  // chosen before
    columns[3].sel = Choice::Yes;     // checked by the user, no target of its name
    columns[2].sel = Choice::No;      // unchecked by the user, a target of its name
    // The rows are indexes into the whole list, so the "other" column at 0 is left out.
    const std::vector<int> rows = transfer::ColumnsOfTable(columns, "items");
    ASSERT_EQ(rows, (std::vector<int>{1, 2, 3, 4}));

    // One target per row: a stored field_name wins (picked keeps LABEL), other names are proposed
    // regardless of case, and no match gives "". Proposing checks an unset column but keeps the
    // user's No; a checked column with no target is unchecked; a stored mapping leaves the choice
    // Unset.
    const auto shown = transfer::ShowFieldMap(columns, rows, {"ID", "LABEL", "NOTE"});
    EXPECT_EQ(shown, (std::vector<std::string>{"ID", "LABEL", "", "LABEL"}));
    EXPECT_EQ(columns[1].sel, Choice::Yes);
    EXPECT_EQ(columns[2].sel, Choice::No);
    EXPECT_EQ(columns[3].sel, Choice::No);
    EXPECT_EQ(columns[4].sel, Choice::Unset);

    // Names are stored by their position in rows, so the second, NOTE, goes to columns[2], and the
    // other table's column keeps its empty name.
    transfer::StoreFieldMap(columns, rows, {"ID", "NOTE", "", "LABEL"});
    EXPECT_EQ(columns[2].field_name, "NOTE");
    EXPECT_EQ(columns[0].field_name, "");
    const auto again = transfer::ShowFieldMap(columns, rows, {"ID", "LABEL", "NOTE"});
    EXPECT_EQ(again, (std::vector<std::string>{"ID", "NOTE", "", "LABEL"}));
}

TEST(FieldMap, AnEmptyTargetListUnchecksUnmappedColumns) {
    std::vector<ColumnEntry> columns;
    transfer::AppendSourceFields(columns, "t", {"a", "b"});
    columns[1].field_name = "B";
    // With no targets, a column with no stored name is unchecked, while one with a stored name
    // keeps it and stays Unset even though B is no target.
    transfer::ShowFieldMap(columns, {0, 1}, {});
    EXPECT_EQ(columns[0].sel, Choice::No);
    EXPECT_EQ(columns[1].sel, Choice::Unset);
}

}  // namespace
