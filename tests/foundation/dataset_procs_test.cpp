// RebuildFields on a dataset read from a real table.
#include <gtest/gtest.h>

#include "foundation/dataset_procs.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

namespace {

TEST(RebuildFields, GivesEveryFieldTheFlagsOrTheDefaults) {
    testing_support::TempDatabase db("create table t (id integer, note blob sub_type text)");
    dataset::DataSet data;
    data.open(fb::Query(&db.connection(), "select * from t").open());
    data.fieldFlags(0).readOnly = true;

    dataset::FieldFlags keyOnly{.inUpdate = true, .inWhere = false, .inKey = true};
    RebuildFields(&data, keyOnly, false);
    for (int i = 0; i < data.fieldCount(); ++i) EXPECT_EQ(data.fieldFlags(i), keyOnly);

    RebuildFields(&data, keyOnly, true);
    EXPECT_EQ(data.fieldFlags(0), dataset::FieldFlags{});
    EXPECT_FALSE(data.fieldFlags(1).inWhere);  // blobs are never compared
    RebuildFields(nullptr, keyOnly, false);
}

}  // namespace
