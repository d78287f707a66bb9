// Values and the records of a compiled program: creation, freeing, the sweep, the counters.
#include <gtest/gtest.h>

#include "interpreter/data_rec.h"
#include "interpreter/error.h"
#include "interpreter/live_counters.h"
#include "interpreter/records.h"
#include "interpreter/user_fun.h"

namespace {

// Counter deltas since construction, so tests stay independent of each other.
class CounterWatch {
public:
    CounterWatch() : m_start(LiveCounters) {}
    std::int32_t nodes() const { return LiveCounters.mdl - m_start.mdl; }
    std::int32_t vars() const { return LiveCounters.var - m_start.var; }
    std::int32_t values() const { return LiveCounters.value - m_start.value; }
    std::int32_t branches() const { return LiveCounters.if_ - m_start.if_; }
    std::int32_t data() const { return LiveCounters.dat - m_start.dat; }
    std::int32_t entries() const { return LiveCounters.sql_var - m_start.sql_var; }
    bool unchanged() const {
        return nodes() == 0 && vars() == 0 && values() == 0 && branches() == 0 && data() == 0 &&
               entries() == 0 && LiveCounters.while_ == m_start.while_;
    }

private:
    TLiveCounters m_start;
};

TEST(Tdata_rec, NewValuesAreNullAndUntyped) {
    CounterWatch watch;
    Tdata_rec* v = NewData();
    EXPECT_EQ(watch.data(), 1);
    EXPECT_EQ(v->null_flag, 1);
    EXPECT_EQ(v->type_code, TypeCode::Var);
    EXPECT_EQ(v->token_kind, 24);
    v->type_code = TypeCode::Integer;
    v->number_value = 5;
    v->null_flag = 0;
    ClearData(v, false);
    EXPECT_EQ(v->null_flag, 1);
    EXPECT_EQ(v->number_value, 0);
    EXPECT_EQ(v->type_code, TypeCode::Integer);
    ClearData(v, true);
    EXPECT_EQ(v->type_code, TypeCode::Var);
    FreeData(v);
    EXPECT_EQ(watch.data(), 0);
}

TEST(Tdata_rec, ClearingAListFreesItsElements) {
    CounterWatch watch;
    Tdata_rec list;
    list.type_code = TypeCode::Array;
    Tdata_rec** tail = &list.next_element;
    for (int i = 0; i < 3; ++i) {
        *tail = NewData();
        tail = &(*tail)->next_element;
    }
    EXPECT_EQ(watch.data(), 3);
    ClearData(&list, false);
    EXPECT_EQ(watch.data(), 0);
    EXPECT_EQ(list.next_element, nullptr);
    EXPECT_EQ(list.type_code, TypeCode::Array);
}

TEST(Tdata_rec, CopiesBelongToNoList) {
    Tdata_rec* original = NewData();
    original->text = "x";
    Tdata_rec copy = *original;
    EXPECT_FALSE(FreeValueList().contains(&copy));
    EXPECT_TRUE(FreeValueList().contains(original));
    FreeData(&copy);  // not on the list: nothing happens
    FreeData(original);
}

TEST(TypeName, NamesEveryCode) {
    const char* names[] = {"char",    "varchar", "datetime", "numeric", "float",
                           "integer", "bool",    "array",    "var",     "cursor",
                           "blob",    "null",    "pointer"};
    for (int code = 0; code <= 12; ++code) EXPECT_EQ(TypeName(code), names[code]);
    EXPECT_EQ(TypeName(13), "");
    EXPECT_EQ(TypeName(-1), "");
}

TEST(Records, FreeingTwiceOrInAnotherProgramDoesNothing) {
    CounterWatch watch;
    Tuser_fun a(""), b("");
    Tnode_rec* node = NewNode(&a, 5);
    EXPECT_EQ(watch.nodes(), 1);
    FreeNode(&b, node);
    EXPECT_EQ(watch.nodes(), 1);
    FreeNode(&a, node);
    EXPECT_EQ(watch.nodes(), 0);
    FreeNode(&a, node);
    EXPECT_EQ(watch.nodes(), 0);
    EXPECT_FALSE(node->registered);  // still readable until the sweep
    FreeNode(&a, nullptr);
}

TEST(Records, FreeingANodeFreesWhatHangsOnIt) {
    CounterWatch watch;
    {
        Tuser_fun p("");
        Tnode_rec* ifNode = NewNode(&p, 4);
        ifNode->branch = NewBranch(&p);
        ifNode->branch->condition = NewNode(&p, 0);
        ifNode->branch->then_node = NewNode(&p, 2);
        ifNode->branch->then_node->compiled = NewValue(&p);
        ifNode->branch->then_node->compiled->operands[0].subtree = NewValue(&p);
        ifNode->first_child = NewNode(&p, 1);
        ifNode->first_child->variables = NewVar(&p, nullptr, false);
        ifNode->first_child->arguments = NewSqlVar(&p);
        EXPECT_EQ(watch.nodes(), 4);
        FreeNode(&p, ifNode);
        EXPECT_TRUE(watch.unchanged());
    }
    EXPECT_TRUE(watch.unchanged());
}

TEST(Records, BoundNodesLeaveTheirVariablesToTheProgram) {
    CounterWatch watch;
    Tuser_fun p("");
    Tnode_rec* declare = NewNode(&p, 1);
    declare->variables = NewVar(&p, nullptr, false);
    declare->bound = 1;
    FreeNode(&p, declare);
    EXPECT_EQ(watch.vars(), 1);
    ReleaseCompiled(&p);
    EXPECT_TRUE(watch.unchanged());
}

TEST(Records, SweepAfterAHalfBuiltProgramLeavesNothing) {
    CounterWatch watch;
    Tuser_fun p("select 1");
    // Links left dangling the way a compile that stops halfway leaves them.
    Tnode_rec* orphan = NewNode(&p, 6);
    orphan->next = NewNode(&p, 7);
    orphan->loop = NewLoop(&p);
    Tvar_rec* first = NewVar(&p, nullptr, false);
    NewVar(&p, first, false);
    p.variables = first;
    p.breakpoints = {"3"};
    FreeNode(&p, orphan->next);
    ReleaseCompiled(&p);
    EXPECT_TRUE(watch.unchanged());
    EXPECT_EQ(p.variables, nullptr);
    EXPECT_TRUE(p.breakpoints.empty());
    EXPECT_EQ(LiveRecordsReport().find("mdl:"), std::string::npos);
}

TEST(Records, NewVarLinksBeforeOrBehindItsNeighbour) {
    Tuser_fun p("");
    Tvar_rec* a = NewVar(&p, nullptr, false);
    Tvar_rec* b = NewVar(&p, a, false);
    Tvar_rec* c = NewVar(&p, a, true);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(b->token_kind, 23);
    EXPECT_EQ(b->cursor_state, -1);
    EXPECT_EQ(b->default_type, TypeCode::Var);
}

TEST(Records, DetachChildNode) {
    Tuser_fun p("");
    Tnode_rec* parent = NewNode(&p, 1);
    try {
        DetachChildNode(&p, parent, nullptr);
        FAIL();
    } catch (const InterpreterError& e) {
        EXPECT_STREQ(e.what(), "系统错误:000015!");
    }
    Tnode_rec* a = NewNode(&p, 2);
    Tnode_rec* b = NewNode(&p, 2);
    parent->first_child = a;
    a->next = b;
    DetachChildNode(&p, parent, b);
    EXPECT_EQ(a->next, nullptr);
    DetachChildNode(&p, parent, a);
    EXPECT_EQ(parent->first_child, nullptr);
}

TEST(LiveRecordsReport, ListsOnlyCountersThatAreNotZero) {
    TLiveCounters saved = LiveCounters;
    LiveCounters = TLiveCounters{};
    EXPECT_EQ(LiveRecordsReport(), "");
    LiveCounters.var = 1;
    LiveCounters.str = 2;
    EXPECT_EQ(LiveRecordsReport(), "str:2\r\nvar:1\r\n");
    LiveCounters = saved;
}

TEST(Tuser_fun, SplitsItsSourceIntoLines) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Tuser_fun(text).source_lines, lines);
    }
}

}  // namespace
