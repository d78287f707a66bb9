// The debugger's grids: rows found by name across refreshes, values written back by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/assign.h"
#include "interpreter/error.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/records.h"
#include "interpreter/user_fun.h"
#include "workbench/debug_grids.h"

namespace {

class DebugGridsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartInterpreter();
        CreateVariableGrid(grid);
    }
    void TearDown() override {
        program.reset();
        EXPECT_EQ(EndInterpreter(), "");
    }

    // A chain of integer variables named as given, each holding its value (empty for null).
    Tvar_rec* chain(const std::vector<std::pair<std::string, std::string>>& variables) {
        Tvar_rec* first = nullptr;
        Tvar_rec* last = nullptr;
        for (const auto& [name, value] : variables) {
            Tvar_rec* v = NewVar(program.get(), nullptr, false);
            v->next = nullptr;
            v->name = name;
            v->display_text = name.substr(1);
            v->type_code = TypeCode::Integer;
            if (value.empty())
                v->null_flag = 1;
            else
                AssignText(v, value);
            (last ? last->next : first) = v;
            last = v;
        }
        return first;
    }

    std::vector<std::string> rows() {
        std::vector<std::string> texts;
        for (int row = 1; row <= grid.recordCount(); ++row) {
            grid.setRecNo(row);
            texts.push_back(grid.value("var_no").text() + "=" + grid.value("var_value").text());
        }
        return texts;
    }
    void type(const std::string& name, const std::string& value) {
        ASSERT_TRUE(grid.locate("var_no", fb::Value::text(name)));
        grid.edit();
        grid.setValue("var_value", fb::Value::text(value));
        grid.post();
    }

    std::unique_ptr<Tuser_fun> program = CreateUserFun("", nullptr, nullptr);
    dataset::DataSet grid;
};

TEST_F(DebugGridsTest, RowsKeepTheirPlaceAndFollowTheList) {
    FillInputGrid(grid, chain({{"@a", "1"}, {"@b", "2"}}), true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"@a=1", "@b=2"}));
    // Without a refresh vanished names stay; a new name goes to the end.
    FillInputGrid(grid, chain({{"@c", "3"}, {"@a", "9"}}), false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"@a=9", "@b=2", "@c=3"}));
    // A refresh removes them.
    FillInputGrid(grid, chain({{"@c", "3"}, {"@a", ""}}), true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"@a=", "@c=3"}));
    EXPECT_EQ(grid.changeCount(), 0);
}

TEST_F(DebugGridsTest, StoredValuesGoToTheParameterOfTheirNameAndOnlyWhenChanged) {
    Tvar_rec* first = chain({{"@a", "1"}, {"@b", ""}});
    FillInputGrid(grid, first, true);
    // The list changed order since the grid was filled.
    Tvar_rec* second = first->next;
    second->next = first;
    first->next = nullptr;
    type("@a", "5");
    StoreInputValues(grid, second);
    EXPECT_EQ(ValueToText(first), "5");
    // An untouched null stays null.
    EXPECT_EQ(second->null_flag, 1);
}

TEST_F(DebugGridsTest, ARowWithoutItsParameterAssignsNothing) {
    Tvar_rec* a = chain({{"@a", "1"}});
    FillInputGrid(grid, a, true);
    grid.append();
    grid.setValue("var_no", fb::Value::text("@gone"));
    grid.setValue("var_value", fb::Value::text("2"));
    grid.post();
    type("@a", "7");
    try {
        StoreInputValues(grid, a);
        FAIL() << "no error";
    } catch (const InterpreterError& e) {
        EXPECT_STREQ(e.what(), "系统错误:参数丢失!");
    }
    EXPECT_EQ(ValueToText(a), "1");
}

}  // namespace
