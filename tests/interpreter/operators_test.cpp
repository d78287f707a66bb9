// Every operator on the type pairs that matter, with nulls and messages.
#include <gtest/gtest.h>

#include <limits>

#include "interpreter/error.h"
#include "interpreter/operators.h"
#include "value_builders.h"

using namespace test_values;

namespace {

// Only the codes these tests use get names. Code 4 and code 11 are passed raw as undefined
// operators, and code 22 is passed raw as assignment.
constexpr int kMul = 0, kDiv = 1, kAdd = 2, kSub = 3, kGe = 5, kLe = 6, kNe = 7, kEq = 8,
              kGt = 9, kLt = 10, kNotLike = 12, kNotIn = 13, kIsNot = 14, kLike = 15, kIn = 16,
              kIs = 17, kBetween = 18, kNot = 19, kAnd = 20, kOr = 21, kComma = 29;

// The value is taken by copy and only its null flag is set, so the built value keeps its type. For
// example, nullOf(Int(0)) is a null integer and nullOf(Txt("")) is a null text.
Tdata_rec nullOf(Tdata_rec v) {
    v.null_flag = 1;
    return v;
}

// A list value as the comma builds it.
Tdata_rec listOf(std::initializer_list<Tdata_rec> items) {
    // The list is built by hand: the comma operator runs once per item, and the element it
    // produces is spliced onto the end of result's chain.
    Tdata_rec result;
    result.token_kind = 23;
    result.null_flag = 0;
    for (const Tdata_rec& item : items) {
        Tdata_rec part;
        part.token_kind = 23;
        Tdata_rec copy = item;
        // Applying the comma to an item and a copy of it gives a two-element list in part, each
        // element in the form the comma itself builds.
        ApplyOperator("p", kComma, &copy, &item, nullptr, &part);
        // part holds copy twice: keep only its first element.
        Tdata_rec* first = part.next_element;
        // FreeData releases the duplicate second element. The link is then reset so the kept
        // element no longer points at freed memory.
        FreeData(first->next_element);
        first->next_element = nullptr;
        // The walk starts from result's head each time, so items keep their given order. For
        // {Int(1), Txt("b"), nullOf(Int(0))} the chain is 1, 'b', null.
        Tdata_rec** tail = &result.next_element;
        while (*tail) tail = &(*tail)->next_element;
        *tail = first;
    }
    // The Array type is set once all elements hang from next_element. It is the same type the
    // comma gives its own result in CommaFlattensNestedLists.
    result.type_code = TypeCode::Array;
    return result;
}

struct Case {
    const char* name;
    Tdata_rec left;
    int code;
    Tdata_rec right;
    const char* expected;  // describe() of the result, or the error text
};

// Runs one operator and turns either outcome into a string, so results and errors sit in one table
// column. left is taken by value because ApplyOperator receives a non-const pointer to it.
std::string run(Tdata_rec left, int code, const Tdata_rec& right, const Tdata_rec* third = nullptr) {
    // Every result in these tests starts with token_kind 23 and a cleared null flag before
    // ApplyOperator writes it.
    Tdata_rec result;
    result.token_kind = 23;
    result.null_flag = 0;
    try {
        ApplyOperator("prog", code, &left, &right, third, &result);
    } catch (const std::exception& e) {
        return e.what();
    }
    std::string text = describe(result);
    // describe reads the result before ClearData releases what it holds, so the text stays valid
    // after clearing.
    ClearData(&result, false);
    return text;
}

TEST(Operators, ArithmeticAndConcatenation) {
    // Numerics are unscaled digits plus a scale. Num("150", 2) + 1 is 1.50 + 1 = 2.50, shown as
    // 250. Text "1.005" + 1.00 = 2.005, rounded half away from zero to 2.01, shown as 201. 1.00 +
    // 0.125 = 1.125, rounded to 1.13, shown as 113.
    const Case cases[] = {
        {"int + null", Int(1), kAdd, nullOf(Int(0)), "var:null"},
        {"text + int", Txt("12"), kAdd, Int(3), "integer:15"},
        {"int + text", Int(3), kAdd, Txt("0"), "integer:3"},
        {"bad text + int", Txt("abc"), kAdd, Int(3), "add()函数,无法把字符:abc转换成数字"},
        {"char + char", Txt("a"), kAdd, Txt("b "), "char:ab "},
        {"varchar + varchar", Txt("a", true), kAdd, Txt("b", true), "varchar:ab"},
        {"int + float", Int(1), kAdd, Flt(0.5L), "float:1.5"},
        {"numeric + int", Num("150", 2), kAdd, Int(1), "numeric(2):250"},
        {"text + numeric", Txt("1.005"), kAdd, Num("100", 2), "numeric(2):201"},
        {"date + int", Dt(43958), kAdd, Int(1), "datetime:2020-05-08 00:00:00.000"},
        {"date - date", Dt(43958), kSub, Dt(43957.5), "datetime:1899-12-30 12:00:00.000"},
        {"bool + int", Bool(true), kAdd, Int(1), "add()函数:该类型不能进行该操作运算:bool/integer"},
        {"text - int", Txt("1"), kSub, Int(1), "sub()函数:该类型不能进行该操作运算:char/integer"},
        {"numeric - float", Num("100", 2), kSub, Flt(2.5L), "numeric(2):-150"},
        // Sums of small exact values take a shortcut; it must agree with the decimal texts.
        {"numeric + numeric of finer scale", Num("125", 2), kAdd, Num("5", 4), "numeric(4):12505"},
        {"sum crosses zero", Num("-125", 2), kAdd, Flt(1.25L), "numeric(2):0"},
        {"float finer than the scale rounds", Num("100", 2), kAdd, Flt(0.125L), "numeric(2):113"},
        {"float in exponent form", Num("0", 6), kAdd, Flt(1e-5L), "numeric(6):10"},
        {"more than 18 digits", Num("123456789012345678901", 2), kAdd, Int(1),
         "numeric(2):123456789012345679001"},
        {"18 digits minus a negative", Num("999999999999999999", 0), kSub, Int(-1),
         "numeric(0):1000000000000000000"},
        {"int * int", Int(6), kMul, Int(7), "integer:42"},
        {"numeric * float exact", Num("250", 2), kMul, Flt(1.5L), "numeric(2):375"},
        {"product keeps the larger scale", Num("125", 2), kMul, Num("125", 2), "numeric(2):156"},
        {"half away from zero", Num("-15", 1), kMul, Flt(1.5L), "numeric(1):-23"},
        {"half away, positive", Num("15", 1), kMul, Flt(1.5L), "numeric(1):23"},
        {"text * int reads the text", Txt("12"), kMul, Int(3), "integer:36"},
        {"bad text * int", Txt("x"), kMul, Int(3), "mult()函数,无法把字符:x转换成数字"},
        {"float * text", Flt(2), kMul, Txt("3"), "float:6"},
        {"date * bool", Dt(2), kMul, Bool(true), "mult()函数:该类型不能进行乘法运算:datetime/bool"},
        {"int / int floors", Int(7), kDiv, Int(2), "integer:3"},
        {"negative floors", Int(-7), kDiv, Int(2), "integer:-4"},
        {"float / int", Flt(7), kDiv, Int(2), "float:3.5"},
        {"divide by zero", Int(1), kDiv, Int(0), "div()函数:除数不能为零!"},
        {"divide by exact zero", Int(1), kDiv, Num("0", 2), "div()函数:除数不能为零!"},
        {"divide by zero text", Int(1), kDiv, Txt("0"), "div()函数:除数不能为零!"},
        {"numeric / int truncates", Num("1000", 2), kDiv, Int(3), "numeric(2):333"},
        {"int / numeric(scale 0)", Int(7), kDiv, Num("2", 0), "numeric(0):3"},
        {"text / int", Txt("12"), kDiv, Int(4), "integer:3"},
        {"date / date", Dt(1), kDiv, Dt(1), "div()函数:该类型不能进行除法运算:datetime/datetime"},
        {"null / zero", nullOf(Int(1)), kDiv, Int(0), "var:null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row is checked under its own trace, so a failing row names itself and the remaining
        // rows still run.
        EXPECT_EQ(run(c.left, c.code, c.right), c.expected);
    }
}

// Integer results stay within 32 bits and dates within years 1 to 9999: a result beyond
// fails instead of wrapping or showing zeros.
TEST(Operators, ResultsBeyondTheirTypeFail) {
    // NaN is built here because a date plus NaN must fail with the same out-of-range text as a
    // date past year 9999.
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    // Day 0 is 1899-12-30, as the date - date case in the arithmetic test shows. lastDay - 1 plus
    // 1 therefore lands exactly on the last day.
    const double firstDay = -693593, lastDay = 2958465;  // 0001-01-01 and 9999-12-31
    // Bounds are exact: -65536 * 32768 = -2147483648 is the lowest 32-bit integer and passes,
    // while 65536 * 32768 = 2147483648 is one past the top and fails. Floats and numerics carry no
    // such bound.
    const Case cases[] = {
        {"sum at the top", Int(2147483646), kAdd, Int(1), "integer:2147483647"},
        {"sum past the top", Int(2147483647), kAdd, Int(1), "数值超出范围:2147483648"},
        {"difference at the bottom", Int(-2147483647), kSub, Int(1), "integer:-2147483648"},
        {"difference past the bottom", Int(-2147483648), kSub, Int(1), "数值超出范围:-2147483649"},
        {"text read as integer", Txt("2147483647"), kAdd, Int(1), "数值超出范围:2147483648"},
        {"product at the bottom", Int(-65536), kMul, Int(32768), "integer:-2147483648"},
        {"product past the top", Int(65536), kMul, Int(32768), "数值超出范围:2147483648"},
        {"factorial of 13", Int(13), kMul, Int(479001600), "数值超出范围:6227020800"},
        // -x is -1 * x
        {"negated bottom", Int(-1), kMul, Int(-2147483648), "数值超出范围:2147483648"},
        {"negated top", Int(-1), kMul, Int(2147483647), "integer:-2147483647"},
        {"bottom / -1", Int(-2147483648), kDiv, Int(-1), "数值超出范围:2147483648"},
        {"float sum has no such bound", Flt(2147483647), kAdd, Int(1), "float:2147483648"},
        {"float product", Int(65536), kMul, Flt(32768), "float:2147483648"},
        {"numeric sum has no such bound", Num("2147483647", 0), kAdd, Int(1),
         "numeric(0):2147483648"},
        {"date on the last day", Dt(lastDay - 1), kAdd, Int(1), "datetime:9999-12-31 00:00:00.000"},
        {"date past year 9999", Dt(lastDay), kAdd, Int(1), "日期超出范围!"},
        {"number + date past year 9999", Int(1), kAdd, Dt(lastDay), "日期超出范围!"},
        {"date on the first day", Dt(firstDay + 1), kSub, Int(1),
         "datetime:0001-01-01 00:00:00.000"},
        {"date before year 1", Dt(firstDay), kSub, Int(1), "日期超出范围!"},
        {"date + huge float", Dt(0), kAdd, Flt(1e300L), "日期超出范围!"},
        {"date + NaN", Dt(0), kAdd, Flt(nan), "日期超出范围!"},
        {"date + numeric", Dt(0), kAdd, Num("300000000", 2), "日期超出范围!"},
        {"date + date", Dt(lastDay), kAdd, Dt(1), "日期超出范围!"},
        {"date - date", Dt(firstDay), kSub, Dt(lastDay), "日期超出范围!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.left, c.code, c.right), c.expected);
    }
}

// The shortcut agrees with the general path; an integer result beyond 32 bits is left to the
// general path, which raises the error the executor gives its place.
TEST(Operators, MachineNumberShortcutLeavesOverflowToTheGeneralPath) {
    // applies records whether ApplyToMachineNumbers is expected to take the case. expected is
    // compared only when it does.
    struct ShortcutCase {
        const char* name;
        Tdata_rec left;
        int code;
        Tdata_rec right;
        bool applies;
        const char* expected;  // describe() of the result when it applies
    };
    const ShortcutCase cases[] = {
        {"sum at the top", Int(2147483646), kAdd, Int(1), true, "integer:2147483647"},
        {"sum past the top", Int(2147483647), kAdd, Int(1), false, ""},
        {"difference at the bottom", Int(-2147483647), kSub, Int(1), true, "integer:-2147483648"},
        {"difference past the bottom", Int(-2147483648), kSub, Int(1), false, ""},
        {"float sum", Flt(2147483647), kAdd, Int(1), true, "float:2147483648"},
        {"comparison of large integers", Int(2147483647), kLt, Int(4294967296.0L), true,
         "bool:true"},
        {"product is not its business", Int(2), kMul, Int(3), false, ""},
    };
    for (const ShortcutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tdata_rec result;
        result.token_kind = 23;
        result.null_flag = 0;
        // The shortcut reports whether it handled the operands. A false return sends the caller to
        // the general path, which raises the overflow error.
        const bool applied = ApplyToMachineNumbers(c.code, &c.left, &c.right, &result);
        EXPECT_EQ(applied, c.applies);
        // When the shortcut declines, result must still show its starting Var type, so declining
        // leaves no partial write behind.
        if (applied)
            EXPECT_EQ(describe(result), c.expected);
        else
            EXPECT_EQ(result.type_code, TypeCode::Var);  // untouched
    }
}

TEST(Operators, ComparisonsLogicAndMembership) {
    // Nulls compare unequal to everything, themselves included, and give a bool rather than null.
    // Texts compare without case. The cases show like as a case-insensitive containment test: "B"
    // matches "abc", but "a%" does not.
    const Case cases[] = {
        {"null = null", nullOf(Int(0)), kEq, nullOf(Int(0)), "bool:false"},
        {"null <> 1", nullOf(Int(0)), kNe, Int(1), "bool:true"},
        {"texts without case", Txt("ABC"), kEq, Txt("abc"), "bool:true"},
        {"prefix is smaller", Txt("ab"), kLt, Txt("abc"), "bool:true"},
        {"'5' > 3", Txt("5"), kGt, Int(3), "bool:true"},
        {"3 >= '5'", Int(3), kGe, Txt("5"), "bool:false"},
        {"'' = 1", Txt(""), kEq, Int(1), "bool:false"},
        {"'' > 1", Txt(""), kGt, Int(1), "字符为空时，只能做是否相等运算!"},
        {"'x' > 1", Txt("x"), kGt, Int(1), "'x' is not a valid floating point value"},
        {"numeric > int", Num("150", 2), kGt, Int(1), "bool:true"},
        {"numeric = float", Num("150", 2), kEq, Flt(1.5L), "bool:true"},
        {"date > number", Dt(43958), kGt, Int(43957), "bool:true"},
        {"number <= date", Int(43958), kLe, Dt(43958), "bool:true"},
        {"bools do not compare", Bool(true), kEq, Bool(true), "不支持此类据类型的对比操作:bool/bool"},
        {"like", Txt("abc"), kLike, Txt("B"), "bool:true"},
        {"like has no wildcards", Txt("abc"), kLike, Txt("a%"), "bool:false"},
        {"not like", Txt("abc"), kNotLike, Txt("a%"), "bool:true"},
        {"empty pattern", Txt("abc"), kLike, Txt(""), "bool:false"},
        {"like mixed types", Txt("abc"), kLike, Txt("a", true), "like()函数:传入的参数数据类型不一致!"},
        {"like numbers", Int(1), kLike, Int(1), "like()函数: 该类型不能进行该操作运算:integer/integer"},
        {"is null", nullOf(Int(0)), kIs, Null(), "bool:true"},
        {"is not null", Int(1), kIsNot, Null(), "bool:true"},
        {"is 1", Int(1), kIs, Int(1), "is()函数:语法错误,右边值需为NULL或 NOT NULL!"},
        {"and", Bool(true), kAnd, Bool(false), "bool:false"},
        {"or", Bool(true), kOr, Bool(false), "bool:true"},
        {"true and 1", Bool(true), kAnd, Int(1), "and()函数:该类型不能进行该操作运算:bool/integer"},
        {"not", Int(0), kNot, Bool(false), "bool:true"},
        {"not of a number", Int(0), kNot, Int(1), "not()函数:该类型不能进行该操作运算:integer"},
        {"in one value", Txt("A"), kIn, Txt("a"), "bool:true"},
        {"null in ''", nullOf(Int(0)), kIn, Txt(""), "bool:true"},
        {"not in", Int(2), kNotIn, Int(3), "bool:true"},
        {"undefined ||", Txt("a"), 4, Txt("b"), "prog 未定义的运算操作!"},
        {"undefined :", Txt("a"), 11, Txt("b"), "prog 未定义的运算操作!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Same loop as the other tables: the row name is traced, then the text is compared
        // exactly.
        EXPECT_EQ(run(c.left, c.code, c.right), c.expected);
    }
}

TEST(Operators, InSearchesAListBuiltByCommas) {
    // The list holds 1, 'b' and a null. A null left operand matches the null element, and 'B'
    // finds 'b' because texts compare without case.
    Tdata_rec list = listOf({Int(1), Txt("b"), nullOf(Int(0))});
    EXPECT_EQ(run(Int(1), kIn, list), "bool:true");
    EXPECT_EQ(run(Txt("B"), kIn, list), "bool:true");
    EXPECT_EQ(run(nullOf(Txt("")), kIn, list), "bool:true");  // matches the null element
    EXPECT_EQ(run(Int(2), kIn, list), "bool:false");
    // list owns the elements listOf spliced into it, so clearing it releases them all.
    ClearData(&list, false);
}

TEST(Operators, CommaFlattensNestedLists) {
    Tdata_rec a = listOf({Int(1), Int(2)}), b = listOf({Int(3), Int(4)});
    Tdata_rec result;
    result.token_kind = 23;
    // The comma of two lists gives one flat list 1;2;3;4, not a list holding two lists.
    ApplyOperator("p", kComma, &a, &b, nullptr, &result);
    std::string texts;
    // Elements are read along next_element, the same chain listOf builds, and each is printed with
    // ValueToText.
    for (Tdata_rec* e = result.next_element; e; e = e->next_element) texts += ValueToText(e) + ";";
    EXPECT_EQ(texts, "1;2;3;4;");
    EXPECT_EQ(result.type_code, TypeCode::Array);
    for (Tdata_rec* v : {&a, &b, &result}) ClearData(v, false);
}

TEST(Operators, BetweenTestsBothBounds) {
    Tdata_rec low = Int(1), high = Int(10);
    // between takes its upper bound as ApplyOperator's third operand. Without it the operator
    // fails with the invalid-argument text.
    EXPECT_EQ(run(Int(5), kBetween, low, &high), "bool:true");
    EXPECT_EQ(run(Int(11), kBetween, low, &high), "bool:false");
    // A null value is not between any bounds: the result is false, not null.
    EXPECT_EQ(run(nullOf(Int(5)), kBetween, low, &high), "bool:false");
    EXPECT_EQ(run(Int(5), kBetween, low, nullptr), "between()函数:传入的参数无效!");
}

TEST(Operators, OperandsAreNeverChanged) {
    Tdata_rec text = Txt("12 ");
    Tdata_rec numeric = Num("100", 2);
    // All four operators read the text and the numeric as numbers. Because they receive mutable
    // pointers, both operands are checked unchanged afterward.
    for (int code : {kAdd, kMul, kDiv, kGt}) {
        Tdata_rec result;
        result.token_kind = 23;
        ApplyOperator("p", code, &text, &numeric, nullptr, &result);
    }
    EXPECT_EQ(describe(text), "char:12 ");
    EXPECT_EQ(describe(numeric), "numeric(2):100");

    // "not" of the null literal negates a copy: evaluating it twice gives the same result.
    Tdata_rec literal = Null();
    for (int round = 0; round < 2; ++round) {
        Tdata_rec negated;
        negated.token_kind = 23;
        negated.null_flag = 0;
        // not uses only the right operand, so the left is passed as nullptr.
        ApplyOperator("p", kNot, nullptr, &literal, nullptr, &negated);
        // The negated copy has its null flag cleared but still has type Null. The literal keeps
        // flag 1, so the second round sees exactly the same input.
        EXPECT_EQ(negated.null_flag, 0);
        EXPECT_EQ(negated.type_code, TypeCode::Null);
        EXPECT_EQ(literal.null_flag, 1);
        Tdata_rec isResult;
        isResult.token_kind = 23;
        Tdata_rec value = Int(1);
        // The negated value stands on the right of is, where only NULL or NOT NULL is accepted.
        ApplyOperator("p", kIs, &value, &negated, nullptr, &isResult);
        EXPECT_EQ(describe(isResult), "bool:true");  // 1 is not null
    }
}

TEST(Operators, AssignmentWritesTheLeftVariable) {
    Tdata_rec target = Var(TypeCode::Integer);
    Tdata_rec value = Txt("41");
    Tdata_rec result;
    // Code 22 assigns: the target built by Var(TypeCode::Integer) takes the text '41' and becomes
    // integer 41.
    ApplyOperator("p", 22, &target, &value, nullptr, &result);
    EXPECT_EQ(describe(target), "integer:41");
    Tdata_rec literal = Int(1);
    // A literal on the left cannot be assigned, so the same call throws InterpreterError.
    EXPECT_THROW(ApplyOperator("p", 22, &literal, &value, nullptr, &result), InterpreterError);
}

TEST(Operators, MissingOperandsNameTheirRoutine) {
    // Each routine, given no operands, fails with a message naming it. kGe reports begin() and kLe
    // reports end(), as the table fixes.
    const std::pair<int, const char*> cases[] = {
        {kMul, "mult()函数:传入的参数无效!"}, {kDiv, "div()函数:传入的参数无效!"},
        {kAdd, "add()函数:传入的参数无效!"},  {kSub, "sub()函数:传入的参数无效!"},
        {kGt, "greater()函数:传入的参数无效!"}, {kLt, "less()函数:传入的参数无效!"},
        {kEq, "equal()函数:传入的参数无效!"},  {kGe, "begin()函数:传入的参数无效!"},
        {kLe, "end()函数:传入的参数无效!"},    {kNe, "diff()函数:传入的参数无效!"},
        {kAnd, "and()函数:传入的参数无效!"},   {kOr, "or()函数:传入的参数无效!"},
        {kIn, "in()函数: 传入的参数无效!"},    {kLike, "like()函数:传入的参数无效!"},
        {kComma, "comma()函数:传入的参数无效!"}, {kNot, "not()函数:传入的参数无效!"},
    };
    for (const auto& [code, message] : cases) {
        SCOPED_TRACE(message);
        Tdata_rec result;
        try {
            // All three operands are null. Reaching the next line means no error was raised.
            ApplyOperator("p", code, nullptr, nullptr, nullptr, &result);
            ADD_FAILURE() << "no error";
        } catch (const InterpreterError& e) {
            // The message must match exactly, including the space after the colon in the in()
            // text.
            EXPECT_STREQ(e.what(), message);
        }
    }
}

}  // namespace
