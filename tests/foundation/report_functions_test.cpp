// The report function library: its names and descriptions in order, its registration for the
// run, each function's result, arguments evaluated as expressions, and get_sql_value against
// a real database's procedure, with its error shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/report_functions.h"
#include "support/temp_database.h"

namespace {

using testing_support::TempDatabase;

TEST(TRMDataAddinFunction, ListsItsElevenFunctionsInOrder) {
    const TRMDataAddinFunction library;
    const std::vector<ReportFunctionInfo> expected = {
        {"get_field_value", "获取对应表相关行字段值:表,行号,返回字段"},
        {"get_sql_value", "获取对应表相关行字段值"},
        {"getvalue", "获取变量"},
        {"get_check_user", "获取审核用户名"},
        {"get_check_date", "获取审核日期"},
        {"get_check_remark", "获取审核备注"},
        {"get_check_logo", "获取审核签名"},
        {"get_field_value_ext",
         "获取对应表相关行字段值:表,[索引名称;[索引名称]],[索引值;[索引值]],返回字段"},
        {"fieldexists", "检测字段是否存在"},
        {"wrap", "换行"},
        {"replace", "替换"},
    };
    EXPECT_EQ(library.functions(), expected);
    EXPECT_EQ(library.indexOf("WRAP"), 9);
    EXPECT_EQ(library.indexOf("nothing"), -1);
}

struct EvaluateCase {
    const char* name;
    std::array<std::string, 4> arguments;
    std::optional<std::string> expected;
};

const EvaluateCase kEvaluations[] = {
    {"get_field_value", {"t", "1", "f", ""}, ""},
    {"getvalue", {"x", "", "", ""}, ""},
    {"get_check_user", {}, ""},
    {"get_check_date", {}, ""},
    {"get_check_remark", {}, ""},
    {"get_check_logo", {}, std::nullopt},
    {"get_field_value_ext", {"t", "[i]", "[v]", "f"}, ""},
    {"fieldexists", {"t", "f", "", ""}, ""},
    {"wrap", {}, "\r\n"},
    {"replace", {"ab", "X", "xAbyab", ""}, "xXyX"},
    {"replace", {"", "X", "abc", ""}, "abc"},
};

TEST(TRMDataAddinFunction, EachFunctionGivesItsResult) {
    const TRMDataAddinFunction library;
    for (const EvaluateCase& c : kEvaluations) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library.Evaluate(library.indexOf(c.name), c.arguments, {}), c.expected);
    }
    EXPECT_EQ(library.Evaluate(11, {}, {}), std::nullopt);
}

// "[..]" and "(..)" are expressions of the calling report; half a pair is text.
TEST(TRMDataAddinFunction, ExpressionArgumentsAreEvaluatedFirst) {
    const TRMDataAddinFunction library;
    std::vector<std::string> evaluated;
    ReportCall call;
    call.evaluate = [&](const std::string& expression) {
        evaluated.push_back(expression);
        return std::string("b");
    };
    EXPECT_EQ(library.Evaluate(library.indexOf("replace"), {"[old]", "(x", "aBc", "f(1)"}, call),
              "a(xc");
    EXPECT_EQ(evaluated, (std::vector<std::string>{"[old]", "f(1)"}));
}

TEST(ReportFunctions, AreRegisteredForTheRunOnly) {
    EXPECT_EQ(RegisteredReportFunctions(), nullptr);
    EXPECT_EQ(CallReportFunction("wrap", {}, {}), std::nullopt);
    RegisterReportFunctions();
    const TRMDataAddinFunction* library = RegisteredReportFunctions();
    ASSERT_NE(library, nullptr);
    RegisterReportFunctions();
    EXPECT_EQ(RegisteredReportFunctions(), library);
    EXPECT_EQ(CallReportFunction("Wrap", {}, {}), "\r\n");
    EXPECT_EQ(CallReportFunction("unknown", {}, {}), std::nullopt);
    UnregisterReportFunctions();
    EXPECT_EQ(RegisteredReportFunctions(), nullptr);
    EXPECT_EQ(CallReportFunction("wrap", {}, {}), std::nullopt);
}

TEST(ReportFunctions, GetSqlValueCallsTheMasterProcedure) {
    TempDatabase master;
    master.connection().executeDirect(
        "create procedure rpt_sql_value (rpt_id varchar(20), param varchar(40), "
        "result varchar(40)) returns (out_text varchar(120)) as begin "
        "out_text = rpt_id || '|' || param || '|' || result; end");
    const TRMDataAddinFunction library;
    std::vector<std::string> errors;
    ReportCall call;
    call.master = &master.connection();
    call.showError = [&](const std::string& text) { errors.push_back(text); };
    EXPECT_EQ(library.Evaluate(1, {"r7", "参数", "old", "ignored"}, call), "r7|参数|old");
    EXPECT_TRUE(errors.empty());
}

TEST(ReportFunctions, GetSqlValueShowsAnErrorAndGivesEmptyText) {
    TempDatabase master;
    const TRMDataAddinFunction library;
    std::vector<std::string> errors;
    ReportCall call;
    call.master = &master.connection();
    call.showError = [&](const std::string& text) { errors.push_back(text); };
    EXPECT_EQ(library.Evaluate(1, {"r7", "", "", ""}, call), "");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Procedure RPT_SQL_VALUE not found");
}

}  // namespace
