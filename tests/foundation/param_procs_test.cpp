// ResetParams and DumpParams on real query parameter lists.
#include <gtest/gtest.h>

#include "foundation/param_procs.h"
#include "platform/fb/field_def.h"
#include "platform/fb/query.h"

namespace {

TEST(ResetParams, TypesUnknownParametersAndNullsEveryValue) {
    fb::Query q(nullptr, "select * from t where a = :a and b = :b");
    fb::Params& p = q.params();
    p[0].dataType = fb::DataType::Integer;
    p[0].size = 4;
    p[0].setValue(fb::Value::integer(3));
    p[1].setValue(fb::Value::text("x"));

    ResetParams(&p, false);
    EXPECT_EQ(p[0].dataType, fb::DataType::Integer);
    EXPECT_EQ(p[0].size, 4);
    EXPECT_EQ(p[1].dataType, fb::DataType::String);
    EXPECT_EQ(p[1].size, 1);
    for (const fb::Param& param : p) {
        EXPECT_TRUE(param.assigned);
        EXPECT_TRUE(param.value.isNull());
    }

    ResetParams(&p, true);
    EXPECT_EQ(p[0].dataType, fb::DataType::String);
    ResetParams(nullptr, true);
}

TEST(DumpParams, ListsEveryParameter) {
    fb::Query q(nullptr, "select :first, :second, :lo, :hi, :never, :sized from rdb$database");
    fb::Params& p = q.params();
    p[0].setNull();
    p[1].setValue(fb::Value::text(" x "));
    p[2].setValue(fb::Value::text(std::string(1, '\0')));
    p[3].setValue(fb::Value::text("\u00FF"));
    p[5].size = 1;  // sized but never given a value
    std::string text = "stale";
    DumpParams(&p, text);
    EXPECT_EQ(text,
              "\rfirst  (null)\rsecond  x\rlo  最小\rhi  最大\rnever  (未定义)\rsized  (null)");
    DumpParams(nullptr, text);
    EXPECT_EQ(text, "");
}

}  // namespace
