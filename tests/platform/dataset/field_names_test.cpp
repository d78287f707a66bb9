// The names a dataset gives the fields of a result: each field its own, found by that name.
#include "platform/dataset/field_names.h"

#include <gtest/gtest.h>

#include "platform/dataset/data_set.h"
#include "support/field_def_builder.h"

namespace {

using Names = std::vector<std::string>;

// The cases show that a repeat gets the lowest suffix _k that no name anywhere in the list already
// has, compared without regard to case. In {"N", "N", "N_1"} the second N skips N_1, which the
// third column holds, and becomes N_2. A repeated N_1 takes its suffix on top of its own name,
// giving N_1_1.
TEST(FieldNames, RepeatedNamesGetTheFirstSuffixNoColumnHas) {
    const struct {
        const char* what;
        Names names;
        Names expected;
    } cases[] = {
        {"names apart stay", {"A", "B"}, {"A", "B"}},
        {"two of one name", {"ID", "ID"}, {"ID", "ID_1"}},
        {"three of one name", {"N", "N", "N"}, {"N", "N_1", "N_2"}},
        {"a column really named N_1 keeps it", {"N", "N", "N_1"}, {"N", "N_2", "N_1"}},
        {"... also before the repeat", {"N", "N_1", "N"}, {"N", "N_1", "N_2"}},
        {"names alike in any case", {"n", "N"}, {"n", "N_1"}},
        {"a repeated N_1", {"N", "N_1", "N_1"}, {"N", "N_1", "N_1_1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dataset::UniqueFieldNames(c.names), c.expected);
    }
}

TEST(FieldNames, ADatasetFindsEachFieldByItsOwnName) {
    dataset::DataSet rows;
    rows.createDataSet({testing_support::field("ID", fb::DataType::Integer),
                        testing_support::field("ID", fb::DataType::Integer),
                        testing_support::field("id", fb::DataType::String)});
    // The third name, "id", matches ID in any case, and ID_1 already belongs to column 1, so it
    // becomes id_2 and keeps its own lower case.
    EXPECT_EQ(rows.fieldDef(1).name, "ID_1");
    EXPECT_EQ(rows.fieldDef(2).name, "id_2");
    // Lookup also ignores case: "id_1" finds ID_1 at index 1, and "ID_2" finds id_2 at index 2.
    EXPECT_EQ(rows.fieldIndex("id_1"), 1);
    EXPECT_EQ(rows.fieldIndex("ID_2"), 2);
}

}  // namespace
