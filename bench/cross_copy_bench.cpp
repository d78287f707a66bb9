// A program's row copy between two embedded databases: "insert into db2.dbo.target ... select
// ... from source_rows", which the client applies a row at a time to the target, each row in a
// transaction of its own as when the target has none open. The target is emptied before each
// run, outside the timing. Reports the time per copied row. bench/cross_copy_bench.sh makes the
// databases (forced writes off) and runs it:
//   cross_copy_bench SOURCE_DATABASE TARGET_DATABASE   (user and password from ISC_USER /
//   ISC_PASSWORD)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "console.h"
#include "interpreter/connection_list.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/connection.h"

namespace {

constexpr const char* kProgram =
    "insert into db2.dbo.target (id, name, amount, day_of) "
    "select id, name, amount, day_of from source_rows";

class QuietWindow final : public DebugWindow {
public:
    void PrintText(const std::string&) override {}
    void PrintInteger(std::int64_t) override {}
    void MessageText(const std::string& text) override { last = text; }
    void ResultPage(const std::string&, const dataset::DataSet&) override {}
    void ProcessEvents() override {}
    std::string last;
};

fb::Connection* g_source = nullptr;
fb::Connection* g_target = nullptr;
std::int64_t g_rows = 0;  // of the source table

void CopyBetweenDatabases(benchmark::State& state) {
    fb::Connection& source = *g_source;
    Tfun_rec* entry = CreateFunRec("copy", &source, kProgram, "", nullptr);
    CompileProgram(entry->program.get());
    QuietWindow window;
    for (auto _ : state) {
        state.PauseTiming();
        g_target->executeDirect("delete from target");
        g_target->executeDirect("select count(*) from target");  // collects the deleted rows
        state.ResumeTiming();
        source.startTransaction();
        RunWithArguments(entry->program.get(), &window, nullptr, false, nullptr, nullptr);
        source.commit();
    }
    FreeFunRec(entry);
    if (window.last != "影响行数:" + std::to_string(g_rows))
        state.SkipWithError(("copy ended with: " + window.last).c_str());
    // Printed in seconds with an SI prefix: "5u" is 5 µs a row.
    state.counters["seconds_per_row"] =
        benchmark::Counter(static_cast<double>(g_rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(CopyBetweenDatabases)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void connect(fb::Connection& connection, const char* database) {
    connection.setParam("Database", database);
    connection.setParam("User_Name", console::Environment("ISC_USER", "SYSDBA"));
    connection.setParam("Password", console::Environment("ISC_PASSWORD", "masterkey"));
    connection.connect();
}

int run(const char* sourceDatabase, const char* targetDatabase) {
    fb::Connection source("source");
    fb::Connection target("db2");
    connect(source, sourceDatabase);
    connect(target, targetDatabase);
    g_source = &source;
    g_target = &target;
    g_rows = static_cast<std::int64_t>(source.executeDirect("select id from source_rows"));
    CurrentConnection = &source;
    ConnectionList.add("db2", &target);
    StartInterpreter();
    benchmark::RunSpecifiedBenchmarks();
    EndInterpreter();
    ConnectionList.remove("db2");
    CurrentConnection = nullptr;
    g_source = g_target = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int status =
        console::RunTool(argc, argv, "cross_copy_bench SOURCE_DATABASE TARGET_DATABASE", run);
    benchmark::Shutdown();
    return status;
}
