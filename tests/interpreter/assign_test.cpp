// Assignment by the target's type and the exact numeric conversions.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "interpreter/assign.h"
#include "interpreter/error.h"
#include "platform/fb/value.h"
#include "value_builders.h"

using namespace test_values;

namespace {

struct AssignCase {
    const char* name;
    Tdata_rec target;
    Tdata_rec value;
    const char* expected;  // describe() of the target afterwards
};

TEST(AssignValue, ConvertsByTargetThenSourceType) {
    const double jan31 = 43861;  // 2020-01-31
    const AssignCase cases[] = {
        {"null to untyped", Var(TypeCode::Var), [] { Tdata_rec v = Int(0); v.null_flag = 1; return v; }(),
         "integer:null"},
        {"text TRUE to bool", Var(TypeCode::Bool), Txt("TRUE"), "bool:true"},
        {"char text with blanks to bool", Var(TypeCode::Bool), Txt("true  "), "bool:true"},
        {"date to char", Var(TypeCode::Char), Dt(jan31), "char:2020-01-31 00:00:00.000"},
        {"char keeps blanks", Var(TypeCode::Char, 2), Txt("abc  "), "char:abc  "},
        {"varchar drops blanks", Var(TypeCode::Varchar, 2), Txt("abc  "), "varchar:abc"},
        {"numeric to char", Var(TypeCode::Char), Num("150", 2), "char:1.5"},
        {"float to char", Var(TypeCode::Char), Flt(0.1L), "char:0.1"},
        {"bool to varchar", Var(TypeCode::Varchar), Bool(false), "varchar:false"},
        {"float 2.9 to integer", Var(TypeCode::Integer), Flt(2.9L), "integer:2"},
        {"float -2.9 to integer", Var(TypeCode::Integer), Flt(-2.9L), "integer:-3"},
        {"numeric to integer", Var(TypeCode::Integer), Num("-150", 2), "integer:-2"},
        {"text to integer", Var(TypeCode::Integer), Txt("42 "), "integer:42"},
        {"date to integer", Var(TypeCode::Integer), Dt(jan31 + 0.75), "integer:43861"},
        {"text to float", Var(TypeCode::Float), Txt("2.5"), "float:2.5"},
        {"bool to float", Var(TypeCode::Float), Bool(true), "float:1"},
        {"numeric to bool", Var(TypeCode::Bool), Num("0", 2), "bool:false"},
        {"integer to bool", Var(TypeCode::Bool), Int(-1), "bool:true"},
        {"text to date", Var(TypeCode::Datetime), Txt("2020-01-31"), "datetime:2020-01-31 00:00:00.000"},
        {"number to date", Var(TypeCode::Datetime), Int(1), "datetime:1899-12-31 00:00:00.000"},
        {"text -2.35 to numeric(10,1)", Var(TypeCode::Numeric, 10, 1), Txt("-2.35"), "numeric(1):-24"},
        {"text 2.35 to numeric(10,1)", Var(TypeCode::Numeric, 10, 1), Txt("2.35"), "numeric(1):24"},
        {"text 2.34 to numeric(10,1)", Var(TypeCode::Numeric, 10, 1), Txt("2.34"), "numeric(1):23"},
        {"float 1.005 to numeric(10,2)", Var(TypeCode::Numeric, 10, 2), Flt(1.005L), "numeric(2):101"},
        {"true to numeric(10,2)", Var(TypeCode::Numeric, 10, 2), Bool(true), "numeric(2):100"},
        {"date to numeric(10,2)", Var(TypeCode::Numeric, 10, 2), Dt(jan31 + 0.625), "numeric(2):4386163"},
        {"numeric to other scale", Var(TypeCode::Numeric, 10, 1), Num("-125", 2), "numeric(1):-13"},
        {"exponent text to numeric", Var(TypeCode::Numeric, 10, 2), Txt("1E-7"), "numeric(2):0"},
        {"tiny float to numeric", Var(TypeCode::Numeric, 10, 8), Flt(1e-7L), "numeric(8):10"},
        {"large exponent text", Var(TypeCode::Numeric, 20, 2), Txt("1.5E3"), "numeric(2):150000"},
        // The bounds of the integer type and of dates are reached, not passed.
        {"integer at the top", Var(TypeCode::Integer), Int(2147483647), "integer:2147483647"},
        {"float floored to the bottom", Var(TypeCode::Integer), Flt(-2147483647.5L),
         "integer:-2147483648"},
        {"text at the bottom", Var(TypeCode::Integer), Txt("-2147483648"), "integer:-2147483648"},
        {"numeric below the top", Var(TypeCode::Integer), Num("214748364799", 2),
         "integer:2147483647"},
        {"integer beyond to float", Var(TypeCode::Float), Int(2147483648.0L), "float:2147483648"},
        {"last day to date", Var(TypeCode::Datetime), Int(2958465),
         "datetime:9999-12-31 00:00:00.000"},
        {"first day to date", Var(TypeCode::Datetime), Flt(-693593),
         "datetime:0001-01-01 00:00:00.000"},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tdata_rec target = c.target;
        AssignValue(&target, &c.value);
        EXPECT_EQ(describe(target), c.expected);
    }
}

TEST(AssignValue, ListsBecomeQuotedTextsOrCopies) {
    Tdata_rec one = Int(1), quote = Txt("a'b");
    Tdata_rec list = make(TypeCode::Array);
    list.next_element = &one;
    one.next_element = &quote;

    Tdata_rec text = Var(TypeCode::Char);
    AssignValue(&text, &list);
    EXPECT_EQ(text.text, "'1','a''b'");

    int before = FreeValueList().count();
    Tdata_rec array = Var(TypeCode::Array);
    AssignValue(&array, &list);
    ASSERT_NE(array.next_element, nullptr);
    EXPECT_NE(array.next_element, &one);  // copies, not the list's own elements
    EXPECT_EQ(ValueToText(array.next_element->next_element), "a'b");
    EXPECT_EQ(FreeValueList().count(), before + 2);
    ClearData(&array, false);
    EXPECT_EQ(FreeValueList().count(), before);
}

TEST(AssignValue, Errors) {
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    Tdata_rec literal = Int(1);
    Tdata_rec boolVar = Var(TypeCode::Bool), cursor = Var(TypeCode::Cursor), dateVar = Var(TypeCode::Datetime);
    Tdata_rec arrayVar = Var(TypeCode::Array), blob = make(TypeCode::Blob);
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    auto assignTo = [](std::uint8_t type, Tdata_rec value) {
        Tdata_rec target = Var(type);
        AssignValue(&target, &value);
    };
    const Case cases[] = {
        {"no value", [&] { AssignValue(&boolVar, nullptr); }, "assign()函数:传入的参数无效!"},
        {"not a variable", [&] { AssignValue(&literal, &literal); }, "assign()函数:不能对非变量赋值!"},
        {"bool to date", [&] { Tdata_rec b = Bool(true); AssignValue(&dateVar, &b); }, "assign()函数:赋值类型不兼容!"},
        {"to a cursor", [&] { AssignValue(&cursor, &literal); }, "assign()函数:赋值类型不兼容!"},
        {"number to array", [&] { AssignValue(&arrayVar, &literal); }, "assign()函数:赋值类型不兼容!"},
        {"blob source", [&] { AssignValue(&boolVar, &blob); }, "assign()函数:赋值类型不兼容!"},
        {"text not an integer", [&] { Tdata_rec i = Var(TypeCode::Integer); Tdata_rec t = Txt("12.5"); AssignValue(&i, &t); },
         "'12.5' is not a valid integer value"},
        {"AssignText to cursor", [&] { AssignText(&cursor, "x"); }, "assign()函数:赋值类型不兼容!"},
        {"missing field", [&] { AssignField(&boolVar, nullptr); }, "assign()函数:来源字段为空!"},
        {"copy without target", [&] { CopyList(&literal, nullptr); }, "传入的参数无效:copy_array"},
        {"integer past the top", [&] { assignTo(TypeCode::Integer, Int(2147483648.0L)); },
         "数值超出范围:2147483648"},
        {"float floored past the bottom", [&] { assignTo(TypeCode::Integer, Flt(-2147483648.5L)); },
         "数值超出范围:-2147483649"},
        {"NaN to integer", [&] { assignTo(TypeCode::Integer, Flt(nan)); }, "数值超出范围:NAN"},
        {"text past the top", [&] { assignTo(TypeCode::Integer, Txt("2147483648")); },
         "数值超出范围:2147483648"},
        {"text beyond 64 bits", [&] { assignTo(TypeCode::Integer, Txt("99999999999999999999")); },
         "'99999999999999999999' is not a valid integer value"},
        {"numeric past the top", [&] { assignTo(TypeCode::Integer, Num("214748364800", 2)); },
         "数值超出范围:2147483648"},
        {"untyped takes an integer beyond", [&] { assignTo(TypeCode::Var, Int(3e9L)); },
         "数值超出范围:3000000000"},
        {"AssignText past the bottom",
         [&] {
             Tdata_rec i = Var(TypeCode::Integer);
             AssignText(&i, "-2147483649");
         },
         "数值超出范围:-2147483649"},
        {"AssignField of a wider field",
         [&] {
             Tdata_rec i = Var(TypeCode::Integer);
             fb::Value f = fb::Value::integer(6227020800);
             AssignField(&i, &f);
         },
         "数值超出范围:6227020800"},
        {"1e300 to date", [&] { assignTo(TypeCode::Datetime, Flt(1e300L)); }, "日期超出范围!"},
        {"NaN to date", [&] { assignTo(TypeCode::Datetime, Flt(nan)); }, "日期超出范围!"},
        {"day after year 9999", [&] { assignTo(TypeCode::Datetime, Int(2958466)); },
         "日期超出范围!"},
        {"day before year 1", [&] { assignTo(TypeCode::Datetime, Int(-693594)); }, "日期超出范围!"},
        {"numeric to date", [&] { assignTo(TypeCode::Datetime, Num("300000000", 0)); },
         "日期超出范围!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(AssignText, ConvertsTheTextByTheVariablesType) {
    struct Case {
        Tdata_rec target;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {Var(TypeCode::Bool), "TRUE", "bool:false"},
        {Var(TypeCode::Bool), "true", "bool:true"},
        {Var(TypeCode::Integer), "", "integer:0"},
        {Var(TypeCode::Float), "", "float:0"},
        {Var(TypeCode::Numeric, 10, 2), "", "numeric(2):0"},
        {Var(TypeCode::Datetime), "", "datetime:null"},
        {Var(TypeCode::Datetime), "0", "datetime:null"},
        {Var(TypeCode::Datetime), "2020-5-7 13:45", "datetime:2020-05-07 13:45:00.000"},
        {Var(TypeCode::Var), "x ", "char:x "},
        {Var(TypeCode::Varchar), "x ", "varchar:x"},
        {Var(TypeCode::Numeric, 10, 1), "-2.35", "numeric(1):-24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Tdata_rec target = c.target;
        AssignText(&target, c.text);
        EXPECT_EQ(describe(target), c.expected);
    }
}

// A numeric variable takes what a number literal accepts and refuses any other text as the
// integer reader does, by both ways a text reaches it; an empty text stays 0, and so does one
// of blanks only (an empty char column arrives padded).
TEST(AssignNumeric, TakesOnlyNumberTexts) {
    struct Case {
        const char* text;
        const char* expected;  // describe() of a numeric(10,2), or the error
    };
    const Case cases[] = {
        {"12.5", "numeric(2):1250"},
        {"  -1.5e1 ", "numeric(2):-1500"},
        {"+7.255", "numeric(2):726"},
        {".5", "numeric(2):50"},
        {"5.", "numeric(2):500"},
        {"1E-2", "numeric(2):1"},
        {"", "numeric(2):0"},
        {"          ", "numeric(2):0"},
        {"12,50", "'12,50' is not a valid numeric value"},
        {"12abc", "'12abc' is not a valid numeric value"},
        {"$5", "'$5' is not a valid numeric value"},
        {"1.2.3", "'1.2.3' is not a valid numeric value"},
        {"2020-02-29", "'2020-02-29' is not a valid numeric value"},
        {"2020-02-29 13:14:15", "'2020-02-29 13:14:15' is not a valid numeric value"},
        {"abc", "'abc' is not a valid numeric value"},
        {"-", "'-' is not a valid numeric value"},
        {"1e", "'1e' is not a valid numeric value"},
        {"1e+", "'1e+' is not a valid numeric value"},
        {"- 5", "'- 5' is not a valid numeric value"},
        {"0x10", "'0x10' is not a valid numeric value"},
    };
    const std::function<void(Tdata_rec&, const char*)> ways[] = {
        [](Tdata_rec& target, const char* text) {
            const Tdata_rec value = Txt(text, true);
            AssignValue(&target, &value);
        },
        [](Tdata_rec& target, const char* text) { AssignText(&target, text); },
    };
    for (const auto& assign : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            Tdata_rec target = Var(TypeCode::Numeric, 10, 2);
            try {
                assign(target, c.text);
                EXPECT_EQ(describe(target), c.expected);
            } catch (const std::exception& e) {
                EXPECT_EQ(e.what(), std::string(c.expected));
            }
        }
    }
}

// An infinity or NaN has no exact digits: it fails as it does for an integer variable.
TEST(AssignNumeric, RefusesFloatsWithoutDigits) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const struct {
        long double value;
        const char* message;
    } cases[] = {
        {inf, "数值超出范围:INF"},
        {-inf, "数值超出范围:-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), "数值超出范围:NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (std::uint8_t type : {TypeCode::Numeric, TypeCode::Integer}) {
            Tdata_rec target = Var(type, 10, 2);
            const Tdata_rec value = Flt(c.value);
            try {
                AssignValue(&target, &value);
                ADD_FAILURE() << "no error: " << describe(target);
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
}

TEST(AssignField, ReadsTheFieldsValue) {
    struct Case {
        Tdata_rec target;
        fb::Value field;
        const char* expected;
    };
    const Case cases[] = {
        {Var(TypeCode::Integer), fb::Value(), "integer:null"},
        {Var(TypeCode::Bool), fb::Value::boolean(true), "bool:true"},
        {Var(TypeCode::Numeric, 10, 2), fb::Value::integer(12345, -2), "numeric(2):12345"},
        {Var(TypeCode::Float), fb::Value::real(0.25), "float:0.25"},
        {Var(TypeCode::Datetime), fb::Value::dateTime(43958.5), "datetime:2020-05-07 12:00:00.000"},
        {Var(TypeCode::Varchar), fb::Value::text("ab  "), "varchar:ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Tdata_rec target = c.target;
        AssignField(&target, &c.field);
        EXPECT_EQ(describe(target), c.expected);
    }
}

TEST(ExactConversions, ScaleAndUnscale) {
    EXPECT_EQ(ScaledToText("150", 2), "1.5");
    EXPECT_EQ(ScaledToText("-5", 2), "-0.05");
    EXPECT_EQ(ScaledToText("0", 4), "0");
    EXPECT_EQ(ScaleNumeric("2.567", 2, false), "256");
    EXPECT_EQ(ScaleNumeric("2.565", 2, true), "257");
    EXPECT_EQ(ScaleNumeric("-0.004", 2, true), "0");
    EXPECT_EQ(ScaleNumeric("-0.005", 2, true), "-1");
    EXPECT_DOUBLE_EQ(ScaledToFloat("-125", 2), -1.25);
    EXPECT_EQ(FloatToScaled(2, 1.005L), "101");
    EXPECT_THROW(ScaleNumeric("1", 2000000000, true), InterpreterError);
}

}  // namespace
