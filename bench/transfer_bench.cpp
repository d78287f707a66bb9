// Rows per second of the transfer engine, Firebird to Firebird through embedded databases:
// 20,000 rows of common column types, the target emptied by the run itself first. Each row is
// applied on its own through the insert prepared once per table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>

#include "platform/fb/query.h"
#include "support/temp_database.h"
#include "transfer/firebird_source.h"
#include "transfer/table_order.h"
#include "transfer/transfer_engine.h"

namespace {

constexpr int kRows = 20000;

constexpr const char* kSchema =
    "create table bench_rows (id integer not null primary key, name varchar(40), code char(8), "
    "amount numeric(15,2), ratio double precision, created timestamp, day_of date, "
    "note blob sub_type text)";

constexpr const char* kFill =
    "execute block as declare i integer = 1; begin "
    "while (i <= 20000) do begin "
    "insert into bench_rows values (:i, 'name ' || :i, 'C' || mod(:i, 1000), :i * 1.25, "
    ":i / 7.0, dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
    "dateadd(mod(:i, 3650) day to date '2000-01-01'), "
    "case when mod(:i, 3) = 0 then null else 'note of row ' || :i end); "
    "i = i + 1; end end";

testing_support::TempDatabase* g_source = nullptr;
testing_support::TempDatabase* g_target = nullptr;

class QuietHost : public transfer::TransferHost {
public:
    void log(const std::string& line) override { last = line; }
    void progress(std::int64_t, std::int64_t, const std::string&) override {}
    void deleteFailed(const std::string& text) override { last = text; }
    std::string last;
};

// With `oneTransaction` the whole copy runs in one explicit transaction of the target
// connection, for comparison only: what committing every row on its own costs.
void copyTable(benchmark::State& state, bool oneTransaction) {
    QuietHost host;
    for (auto _ : state) {
        if (oneTransaction) g_target->connection().startTransaction();
        transfer::FirebirdSource source(g_source->connection());
        transfer::TransferEngine engine(g_target->connection(), host);
        engine.startTables(source,
                           transfer::PlanTableTransfer(g_target->connection(),
                                                       {{true, "BENCH_ROWS", true, "BENCH_ROWS"}}),
                           {}, {});
        engine.runToEnd();
        if (oneTransaction) g_target->connection().commit();
    }
    const std::string expected = "记录：" + std::to_string(kRows) + "　成功：" + std::to_string(kRows);
    if (host.last.find(expected) == std::string::npos) state.SkipWithError(host.last.c_str());
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void TableModeFirebirdToFirebird(benchmark::State& state) { copyTable(state, false); }
void TableModeInOneTransaction(benchmark::State& state) { copyTable(state, true); }

BENCHMARK(TableModeInOneTransaction)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TableModeFirebirdToFirebird)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        testing_support::TempDatabase source(kSchema);
        testing_support::TempDatabase target(kSchema);
        source.connection().executeDirect(kFill);
        g_source = &source;
        g_target = &target;
        benchmark::RunSpecifiedBenchmarks();
        g_source = g_target = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "transfer_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
