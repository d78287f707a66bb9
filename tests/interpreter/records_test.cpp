// Values and the records of a compiled program: creation, freeing, the reuse of freed slots,
// the sweep, the counters.
#include <gtest/gtest.h>

#include "interpreter/data_rec.h"
#include "interpreter/error.h"
#include "interpreter/live_counters.h"
#include "interpreter/records.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "run_harness.h"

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

// ---- slots freed by a run are reused ----

// Every slot a program's lists hold, registered or freed.
int slotTotal(const Tuser_fun& p) {
    return p.nodes.slotCount() + p.var_records.slotCount() + p.values.slotCount() +
           p.command_objects.slotCount() + p.call_objects.slotCount() +
           p.select_objects.slotCount() + p.argument_entries.slotCount() + p.branches.slotCount() +
           p.loops.slotCount() + p.token_records.slotCount() + p.literal_range_records.slotCount() +
           p.operator_match_records.slotCount() + p.sign_digit_records.slotCount();
}

bool sameCounters(const TLiveCounters& a, const TLiveCounters& b) {
    return a.str == b.str && a.opr == b.opr && a.num == b.num && a.stt == b.stt && a.var == b.var &&
           a.value == b.value && a.dat == b.dat && a.mdl == b.mdl && a.if_ == b.if_ &&
           a.while_ == b.while_ && a.cmd == b.cmd && a.sql == b.sql && a.prc == b.prc &&
           a.sql_var == b.sql_var && a.fun == b.fun && a.mng == b.mng;
}

class RecordReuse : public run_harness::RunTest {
protected:
    // The slots a run of the text added to its own and its callee's lists, both compiled
    // afresh. The run must leave every live counter as it found it.
    int slotsAddedByRun(const std::string& text, const char* calleeName, const char* callee) {
        Tfun_rec* stored = callee ? compiled(calleeName, callee) : nullptr;
        Tfun_rec* entry = compiled("t", text);
        const auto slots = [&] {
            return slotTotal(*entry->program) + (stored ? slotTotal(*stored->program) : 0);
        };
        const int before = slots();
        const TLiveCounters counters = LiveCounters;
        RunWithArguments(entry->program.get(), nullptr, nullptr, false, nullptr, nullptr);
        EXPECT_TRUE(sameCounters(LiveCounters, counters)) << LiveRecordsReport();
        const int added = slots() - before;
        FreeFunRec(entry);
        if (stored) FreeFunRec(stored);
        return added;
    }
};

struct ReuseCase {
    const char* name;
    const char* callee;  // the stored program the loop calls, or null
    const char* body;    // one statement run by every turn of the loop
};

const ReuseCase kReuseCases[] = {
    {"built_in_function", nullptr, "set @s = upper('abc')"},
    {"stored_function", "create function f(@a int) returns int as\nreturn @a * 2",
     "set @n = f(@i)"},
    {"procedure_by_exec", "create procedure f(@v int, @w int) as\nset @v = @w", "exec f @i, 2"},
    // Every activation below the first saves copies of the variables and frees them at its end.
    {"recursive_procedure",
     "create procedure f(@k int, @total int output) as\nbegin\n  declare @mine int\n"
     "  set @mine = @k\n  if @k > 0 f(@k - 1, @total)\n  set @total = @total + @mine\nend",
     "f(3, @n)"},
};

TEST_F(RecordReuse, ARunKeepsTheSameSlotsHoweverManyCallsItMakes) {
    for (const ReuseCase& c : kReuseCases) {
        SCOPED_TRACE(c.name);
        const auto loop = [&](int turns) {
            return "declare @i int = 0, @n int = 0, @s varchar(20)\nwhile @i < " +
                   std::to_string(turns) + "\nbegin\n  " + c.body + "\n  set @i = @i + 1\nend";
        };
        const int fewCalls = slotsAddedByRun(loop(3), "f", c.callee);
        const int manyCalls = slotsAddedByRun(loop(300), "f", c.callee);
        EXPECT_EQ(manyCalls, fewCalls);
        EXPECT_LT(manyCalls, 30);
    }
}

struct SlotCase {
    const char* name;
    const char* text;
    bool reused;
};

// A compile that fails leaves links to the records it freed: their slots stay freed until the
// sweep, so a new record never takes one of them.
const SlotCase kSlotCases[] = {
    {"compiled_program", "declare @a int", true},
    {"failed_compile", "print (1", false},
};

TEST_F(RecordReuse, AFreedSlotIsReusedOnlyWhileTheProgramIsCompiled) {
    for (const SlotCase& c : kSlotCases) {
        SCOPED_TRACE(c.name);
        Tfun_rec* entry = CreateFunRec(c.name, nullptr, c.text, "", nullptr);
        Tuser_fun* program = entry->program.get();
        try {
            CompileProgram(program);
        } catch (const InterpreterError&) {
        }
        EXPECT_EQ(entry->compiled != 0, c.reused);
        CounterWatch watch;
        Tvar_rec* freed = NewVar(program, nullptr, false);
        freed->name = "@old";
        freed->text = "kept";
        freed->cursor_state = 1;
        const int slots = program->var_records.slotCount();
        FreeVar(program, freed);
        Tvar_rec* made = NewVar(program, nullptr, false);
        EXPECT_EQ(made == freed, c.reused);
        EXPECT_EQ(program->var_records.slotCount(), c.reused ? slots : slots + 1);
        // Nothing of the freed record shows through in its successor.
        EXPECT_EQ(made->name, "");
        EXPECT_EQ(made->text, "");
        EXPECT_EQ(made->cursor_state, -1);
        EXPECT_EQ(made->token_kind, 23);
        EXPECT_EQ(watch.vars(), 1);
        // A stale link to an unreused slot still reads as freed and frees nothing.
        if (!c.reused) FreeVar(program, freed);
        EXPECT_EQ(watch.vars(), 1);
        EXPECT_TRUE(program->var_records.contains(made));
        FreeVar(program, made);
        EXPECT_TRUE(watch.unchanged());
        FreeFunRec(entry);
    }
}

TEST_F(RecordReuse, AReusedSelectObjectComesBackEmpty) {
    Tfun_rec* entry = compiled("t", "declare @a int");
    Tuser_fun* program = entry->program.get();
    Tsql_rec* freed = program->select_objects.create();
    freed->database_name = "other";
    freed->value_flag = 1;
    FreeSqlObject(program, freed);
    Tsql_rec* made = program->select_objects.create();
    EXPECT_EQ(made, freed);
    EXPECT_EQ(made->database_name, "");
    EXPECT_EQ(made->value_flag, 0);
    EXPECT_EQ(made->line, -1);
    EXPECT_EQ(made->sql_dataset, nullptr);
    FreeSqlObject(program, made);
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
