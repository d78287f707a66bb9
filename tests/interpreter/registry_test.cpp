// The program registry: entries, staleness and reload, p_object lookups, callee
// classification and the connection list, against a real embedded database.
#include "interpreter/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/executor.h"
#include "interpreter/live_counters.h"
#include "interpreter/runtime_error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

using testing_support::TempDatabase;

namespace {

constexpr const char* kObjectTable =
    "create table p_object (obj_name varchar(100), data blob sub_type text, flag varchar(20))";

class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        FreeAllFunRecs();
        CurrentConnection = nullptr;
        CurrentFunRec = nullptr;
    }

    // A p_object row; a null flag is stored as SQL null.
    void store(const std::string& name, const std::string& data, std::optional<std::string> flag) {
        fb::Query insert(&conn,
                         "insert into p_object (obj_name, data, flag) "
                         "values (:obj_name, :data, :flag)");
        insert.params().byName("obj_name").setValue(fb::Value::text(name));
        insert.params().byName("data").setValue(fb::Value::text(data));
        if (flag)
            insert.params().byName("flag").setValue(fb::Value::text(*flag));
        else
            insert.params().byName("flag").setNull();
        insert.execute();
    }

    std::string raisedText(auto&& action) {
        try {
            action();
        } catch (const InterpreterError& e) {
            return e.what();
        }
        return "(nothing raised)";
    }

    TempDatabase db{kObjectTable};
    fb::Connection& conn = db.connection();
    fb::Connection other{"other"};  // never connected: only its identity counts
};

bool isListed(const Tfun_rec* entry) {
    for (const auto& listed : FunRecList)
        if (listed.get() == entry) return true;
    return false;
}

// ---- creating and finding entries ----

TEST_F(RegistryTest, ReducedNameIsTheTrimmedLowerCaseObjectPart) {
    const struct {
        const char* name;
        const char* reduced;
    } cases[] = {
        {"P_Orders", "p_orders"}, {"  p1  ", "p1"},
        {"dbo.[P1]", "p1"},       {"[Sales].[dbo].[Calc_Tax]", "calc_tax"},
        {"db.dbo. P1 ", "p1"},    {"a.b.c.d", "c.d"},
        {"计算Tax", "计算tax"},   {"", ""},
        {"db.dbo.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReducedProgramName(c.name), c.reduced);
    }
}

TEST_F(RegistryTest, CreateFunRecRegistersAFreshEntry) {
    Tfun_rec* caller = CreateFunRec("main", &conn, "print 1", "", nullptr);
    const int before = LiveCounters.fun;
    Tfun_rec* entry = CreateFunRec(" DB.dbo.[P_Calc] ", &conn, "select 1", "7", caller);

    EXPECT_EQ(LiveCounters.fun, before + 1);
    ASSERT_EQ(FunRecList.size(), 2u);
    EXPECT_EQ(FunRecList.back().get(), entry);
    EXPECT_EQ(entry->name, "p_calc");
    EXPECT_EQ(entry->connection, &conn);
    EXPECT_EQ(entry->caller, caller);
    EXPECT_EQ(entry->flag_text, "7");
    EXPECT_EQ(entry->window, nullptr);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->compiled, 0);
    EXPECT_EQ(entry->text_kind, TextKind::Program);
    EXPECT_EQ(entry->temporary_text, 0);
    EXPECT_EQ(entry->stale, 0);
    EXPECT_TRUE(entry->snapshots.empty());
    ASSERT_NE(entry->program, nullptr);
    EXPECT_EQ(entry->program->source, "select 1");
    EXPECT_EQ(entry->program->registry_entry, entry);
    EXPECT_EQ(entry->program->parameters, nullptr);
}

TEST_F(RegistryTest, FindFunRecMatchesTheReducedNameOnTheSameConnection) {
    Tfun_rec* entry = CreateFunRec("dbo.[Calc_Tax]", &conn, "print 1", "", nullptr);
    Tfun_rec* onOther = CreateFunRec("calc_tax", &other, "print 2", "", nullptr);
    CreateFunRec("", &conn, "print 3", "", nullptr);  // a temporary text

    const struct {
        const char* name;
        const fb::Connection* connection;
        Tfun_rec* found;
    } cases[] = {
        {"calc_tax", &conn, entry},
        {"CALC_TAX", &conn, entry},
        {"  Calc_Tax \t", &conn, entry},
        {"[calc_tax]", &conn, entry},
        {"sales.dbo.calc_tax", &conn, entry},
        {"x.[CALC_TAX]", &conn, entry},
        {"calc_tax", &other, onOther},
        {"calc_tax", nullptr, nullptr},
        {"calc", &conn, nullptr},
        {"", &conn, nullptr},
        {"   ", &conn, nullptr},
        {"db.dbo.", &conn, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindFunRec(c.connection, c.name), c.found);
    }
}

TEST_F(RegistryTest, FindFunRecAnswersTheFirstOfTwoSameNamedEntries) {
    Tfun_rec* first = CreateFunRec("p1", &conn, "print 1", "", nullptr);
    CreateFunRec("P1", &conn, "print 2", "", nullptr);
    EXPECT_EQ(FindFunRec(&conn, "p1"), first);
}

// ---- freeing ----

TEST_F(RegistryTest, FreeFunRecRemovesTheEntryAndItsCount) {
    Tfun_rec* keep = CreateFunRec("keep", &conn, "print 1", "", nullptr);
    Tfun_rec* entry = CreateFunRec("p1", &conn, "print 2", "", keep);
    Tfun_rec* callee = CreateFunRec("p2", &conn, "print 3", "", entry);
    entry->snapshots.push_back(std::make_unique<Tsnapshot_rec>());
    CurrentFunRec = entry;
    const int before = LiveCounters.fun;
    const int snapshotsBefore = LiveCounters.mng;

    FreeFunRec(entry);

    EXPECT_EQ(LiveCounters.fun, before - 1);
    EXPECT_EQ(LiveCounters.mng, snapshotsBefore - 1);
    EXPECT_FALSE(isListed(entry));
    EXPECT_EQ(FindFunRec(&conn, "p1"), nullptr);
    EXPECT_EQ(FindFunRec(&conn, "keep"), keep);
    // Nothing keeps pointing at the freed entry.
    EXPECT_EQ(callee->caller, nullptr);
    EXPECT_EQ(CurrentFunRec, nullptr);
}

TEST_F(RegistryTest, FreeFunRecIgnoresAnEntryItDoesNotHold) {
    Tfun_rec outside;
    outside.name = "loose";
    CreateFunRec("p1", &conn, "print 1", "", nullptr);
    const int before = LiveCounters.fun;
    FreeFunRec(&outside);
    FreeFunRec(nullptr);
    EXPECT_EQ(LiveCounters.fun, before);
    EXPECT_EQ(FunRecList.size(), 1u);
}

TEST_F(RegistryTest, FreeFunRecRefusesARunningProgram) {
    const struct {
        const char* label;
        int depth;
        int walks;
    } cases[] = {{"an activation in progress", 1, 0}, {"a walk on the stack", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tfun_rec* entry = CreateFunRec("p_busy", &conn, "print 1", "", nullptr);
        entry->depth = c.depth;
        entry->program->walks_in_progress = c.walks;
        const int before = LiveCounters.fun;

        EXPECT_EQ(raisedText([&] { FreeFunRec(entry); }), "p_busy \r\n程序正在运行,不能释放!");
        EXPECT_TRUE(isListed(entry));
        EXPECT_EQ(LiveCounters.fun, before);
        ASSERT_NE(entry->program, nullptr);

        entry->depth = 0;
        entry->program->walks_in_progress = 0;
        FreeFunRec(entry);
        EXPECT_FALSE(isListed(entry));
    }
}

TEST_F(RegistryTest, FreeAllFunRecsFreesEveryEntryEvenWhileRunning) {
    const int before = LiveCounters.fun;
    CreateFunRec("p1", &conn, "print 1", "", nullptr);
    Tfun_rec* busy = CreateFunRec("p2", &conn, "print 2", "", nullptr);
    busy->depth = 2;
    CreateFunRec("", &conn, "print 3", "", nullptr);
    CurrentFunRec = busy;

    EXPECT_EQ(FreeAllFunRecs(), "");
    EXPECT_TRUE(FunRecList.empty());
    EXPECT_EQ(LiveCounters.fun, before);
    EXPECT_EQ(CurrentFunRec, nullptr);
}

TEST_F(RegistryTest, FreeAllFunRecsReportsEntriesStillAlive) {
    const int before = LiveCounters.fun;
    CreateFunRec("p1", &conn, "print 1", "", nullptr);
    auto loose = std::make_unique<Tfun_rec>();  // never registered, so never freed by the list
    EXPECT_EQ(FreeAllFunRecs(), "fun_rec:" + std::to_string(before + 1));
    loose.reset();
    EXPECT_EQ(FreeAllFunRecs(), "");
}

// ---- staleness and reload ----

TEST_F(RegistryTest, FlagStaleFunRecsSkipsTheGivenEntryAndUnnamedOnes) {
    Tfun_rec* edited = CreateFunRec("tab1", &conn, "print 1", "", nullptr);
    Tfun_rec* callee = CreateFunRec("p1", &conn, "print 2", "", nullptr);
    Tfun_rec* elsewhere = CreateFunRec("p2", &other, "print 3", "", nullptr);
    Tfun_rec* temporary = CreateFunRec("", &conn, "print 4", "", nullptr);

    FlagStaleFunRecs(edited);

    EXPECT_EQ(edited->stale, 0);
    EXPECT_EQ(callee->stale, 1);
    EXPECT_EQ(elsewhere->stale, 1);
    EXPECT_EQ(temporary->stale, 0);
}

TEST_F(RegistryTest, CheckFlagChangedComparesTheStoredFlag) {
    const struct {
        const char* label;
        std::optional<std::string> row;  // no row when absent
        bool nullFlag;
        const char* entryFlag;
        bool changed;
        const char* flagAfter;
    } cases[] = {
        {"same flag", "3", false, "3", false, "3"},
        {"counted up", "4", false, "3", true, "4"},
        {"blanks around the stored flag", " 3 ", false, "3", false, "3"},
        {"empty stored flag reads as 0", "", false, "0", false, "0"},
        {"null stored flag reads as 0", "", true, "5", true, "0"},
        {"row deleted", std::nullopt, false, "3", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        conn.executeDirect("delete from p_object");
        if (c.row) store("P_Check", "print 1", c.nullFlag ? std::nullopt : c.row);
        Tfun_rec* entry = CreateFunRec("p_check", &conn, "print 1", c.entryFlag, nullptr);
        entry->stale = 1;

        EXPECT_EQ(CheckFlagChanged(entry), c.changed);
        EXPECT_EQ(entry->flag_text, c.flagAfter);
        EXPECT_EQ(entry->stale, 0);
        FreeFunRec(entry);
    }
}

TEST_F(RegistryTest, ReloadFunRecReplacesTheSourceAndClearsCompiled) {
    store("p_reload", "print 'new'\r\nprint 2", "2");
    Tfun_rec* entry = CreateFunRec("p_reload", &conn, "print 'old'", "1", nullptr);
    entry->compiled = 1;

    ReloadFunRec(entry);

    EXPECT_EQ(entry->compiled, 0);
    EXPECT_EQ(entry->program->source, "print 'new'\r\nprint 2");
    EXPECT_EQ(entry->program->source_lines, (std::vector<std::string>{"print 'new'", "print 2"}));
}

TEST_F(RegistryTest, ReloadFunRecOfAMissingProgramKeepsTheSource) {
    Tfun_rec* entry = CreateFunRec("p_gone", &conn, "print 'old'", "1", nullptr);
    entry->compiled = 1;

    ReloadFunRec(entry);

    EXPECT_EQ(entry->compiled, 0);
    EXPECT_EQ(entry->program->source, "print 'old'");
}

// ---- p_object lookups ----

TEST_F(RegistryTest, LoadRoutineSourceReadsTheSourceAndFlag) {
    store("P_Load", "create procedure p_load as\r\nprint 1", "12");
    store("p_noflag", "print 2", "");
    store("p_nullflag", "print 3", std::nullopt);

    const struct {
        const char* name;
        const char* source;
        const char* flag;
    } cases[] = {
        {"p_load", "create procedure p_load as\r\nprint 1", "12"},
        {"  P_LOAD ", "create procedure p_load as\r\nprint 1", "12"},
        {"sales.dbo.[p_load]", "create procedure p_load as\r\nprint 1", "12"},
        {"p_noflag", "print 2", "0"},
        {"p_nullflag", "print 3", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source, flag;
        EXPECT_TRUE(LoadRoutineSource(&conn, c.name, source, flag, true));
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(RegistryTest, LoadRoutineSourceOfAnUnknownProgram) {
    store("p_twice", "print 1", "1");
    store("P_TWICE", "print 2", "1");  // two rows: the name is ambiguous
    store("p_empty", "", "1");
    store("p_self", "p_self", "1");  // a source that is only its name loads nothing

    const struct {
        const char* name;
        const char* key;     // the trimmed lower-case name the message gives back
        const char* source;  // a single row gives its source and flag, usable or not
        const char* flag;
    } cases[] = {
        {" Nowhere.dbo.P_Missing ", "nowhere.dbo.p_missing", "nowhere.dbo.p_missing", "untouched"},
        {"p_twice", "p_twice", "p_twice", "untouched"},
        {"p_empty", "p_empty", "", "1"},
        {"P_Self", "p_self", "p_self", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source, flag = "untouched";
        EXPECT_FALSE(LoadRoutineSource(&conn, c.name, source, flag, false));
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(flag, c.flag);
        flag = "untouched";
        EXPECT_EQ(raisedText([&] { LoadRoutineSource(&conn, c.name, source, flag, true); }),
                  std::string("对象不存在:") + c.key);
    }
}

TEST_F(RegistryTest, LoadRoutineSourceWithoutAConnectionFindsNothing) {
    std::string source, flag;
    EXPECT_FALSE(LoadRoutineSource(nullptr, "p1", source, flag, false));
    EXPECT_EQ(raisedText([&] { LoadRoutineSource(nullptr, "P1", source, flag, true); }),
              "对象不存在:p1");
}

TEST_F(RegistryTest, LoadRoutineSourceAnswersBuiltinNamesAtOnce) {
    // Not in p_object and no connection at all: the names alone answer.
    for (const char* name : {"print", " PRINT ", "sp_executesql", "array_create", "array_add",
                             "array_index", "array_free"}) {
        SCOPED_TRACE(name);
        std::string source = "kept", flag = "kept";
        EXPECT_TRUE(LoadRoutineSource(nullptr, name, source, flag, true));
        EXPECT_EQ(source, "kept");
        EXPECT_EQ(flag, "kept");
    }
}

TEST_F(RegistryTest, QueryRoutineFlagNeedsExactlyOneRow) {
    store("p_one", "print 1", "  9 ");
    store("p_blank", "print 1", "");
    store("p_two", "print 1", "1");
    store("P_Two", "print 2", "2");

    const struct {
        const char* name;
        fb::Connection* connection;
        const char* flag;
    } cases[] = {
        {"p_one", &conn, "9"},  {"DB.dbo.[P_ONE]", &conn, "9"}, {"p_blank", &conn, "0"},
        {"p_two", &conn, ""},   {"p_none", &conn, ""},          {"", &conn, ""},
        {"p_one", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueryRoutineFlag(c.connection, c.name), c.flag);
    }
}

TEST_F(RegistryTest, LookupsBindTheNameInsteadOfSplicingIt) {
    store("p1", "print 1", "1");
    const char* hostile = "x' or '1'='1";
    std::string source, flag;
    EXPECT_EQ(QueryRoutineFlag(&conn, hostile), "");
    EXPECT_FALSE(LoadRoutineSource(&conn, hostile, source, flag, false));
}

TEST_F(RegistryTest, IsKnownProgramLooksInTheRegistryThenInPObject) {
    store("p_stored", "print 1", "1");
    CreateFunRec("p_registered", &conn, "print 2", "", nullptr);

    const struct {
        const char* name;
        fb::Connection* connection;
        bool known;
    } cases[] = {
        {"p_stored", &conn, true},
        {"P_Stored", &conn, true},
        {"p_registered", &conn, true},
        {"dbo.p_registered", &conn, true},
        {"p_registered", nullptr, false},
        {"p_unknown", &conn, false},
        {"", &conn, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsKnownProgram(c.name, c.connection), c.known);
        EXPECT_EQ(RegistryCallees(c.connection).IsKnownProgram(c.name), c.known);
    }
}

// ---- callee classification ----

TEST_F(RegistryTest, ClassifyRoutineNameByProgramKind) {
    const struct {
        const char* label;
        const char* source;
        std::uint8_t kind;
        std::uint8_t compiled;
        int expected;
    } cases[] = {
        {"compiled function", "create function f returns int as return 1", ProgramKind::Function, 1,
         1},
        {"compiled procedure", "create procedure f as print 1", ProgramKind::Procedure, 1, 2},
        {"compiled plain text", "print 1", ProgramKind::PlainText, 1, 2},
        // Not compiled yet: the header words decide, so a function can call itself.
        {"function header", "create function f returns int as return f()", ProgramKind::PlainText,
         0, 1},
        {"alter function, any case", "ALTER   Function f returns int as return 1",
         ProgramKind::PlainText, 0, 1},
        {"leading blanks and lines", " \t\r\n\r\ncreate\r\nfunction f returns int as return 1",
         ProgramKind::PlainText, 0, 1},
        {"leading comments", "-- tax\r\n/* v2 */ // x\r\ncreate function f returns int",
         ProgramKind::PlainText, 0, 1},
        {"procedure header", "create procedure f as print 1", ProgramKind::PlainText, 0, 2},
        {"longer word", "create functions f", ProgramKind::PlainText, 0, 2},
        {"not the first words", "print 1\r\ncreate function f returns int", ProgramKind::PlainText,
         0, 2},
        {"empty text", "", ProgramKind::PlainText, 0, 2},
        {"plain text after its compile", "create function f returns int", ProgramKind::PlainText, 1,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Tfun_rec* entry = CreateFunRec("f", &conn, c.source, "", nullptr);
        entry->program->program_kind = c.kind;
        entry->compiled = c.compiled;
        EXPECT_EQ(ClassifyRoutineName(&conn, "F"), c.expected);
        EXPECT_EQ(ClassifyRoutineName(&conn, "dbo.f"), c.expected);
        EXPECT_EQ(ClassifyRoutineName(&other, "f"), 0);
        EXPECT_EQ(ClassifyRoutineName(&conn, "g"), 0);
        FreeFunRec(entry);
    }
}

TEST_F(RegistryTest, AFunctionThatCallsItselfCompilesTheFirstTime) {
    Tfun_rec* entry = CreateFunRec("fact", &conn,
                                   "create function fact(@n int) returns int as\r\n"
                                   "begin\r\n"
                                   "  if @n <= 1 return 1\r\n"
                                   "  return @n * fact(@n - 1)\r\n"
                                   "end",
                                   "", nullptr);
    ASSERT_NO_THROW(CompileProgram(entry->program.get())) << entry->program->error_text;
    EXPECT_EQ(entry->compiled, 1);
    EXPECT_EQ(entry->program->program_kind, ProgramKind::Function);
    EXPECT_EQ(ClassifyRoutineName(&conn, "fact"), 1);
}

TEST_F(RegistryTest, ClassifyCalleeAsksTheBuiltinsFirst) {
    CreateFunRec("print", &conn, "create function print returns int as return 1", "", nullptr);
    Tfun_rec* program = CreateFunRec("p_user", &conn, "print 1", "", nullptr);
    program->compiled = 1;

    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"print", 2},  // a built-in procedure, whatever the registry holds
        {"PRINT", 2},
        {"p_user", 2},
        {"p_none", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyCallee(&conn, c.name), c.expected);
        EXPECT_EQ(RegistryCallees(&conn).ClassifyCallee(c.name), c.expected);
    }
}

// ---- connection list ----

TEST_F(RegistryTest, ConnectionListFindsNamesWithoutRegardToCase) {
    ConnectionNameList list;
    list.add("Sales_DB", &conn);
    list.add("hr", &other);

    EXPECT_EQ(list.find("sales_db"), &conn);
    EXPECT_EQ(list.find("SALES_DB"), &conn);
    EXPECT_EQ(list.find("Hr"), &other);
    EXPECT_EQ(list.find("sales"), nullptr);
    EXPECT_EQ(list.find(""), nullptr);

    list.add("SALES_db", &other);  // connected again: the new connection answers
    EXPECT_EQ(list.find("sales_db"), &other);

    list.remove("SALES_DB");
    EXPECT_EQ(list.find("sales_db"), nullptr);
    EXPECT_EQ(list.find("hr"), &other);

    list.clear();
    EXPECT_EQ(list.find("hr"), nullptr);
}

}  // namespace
