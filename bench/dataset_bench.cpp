// Timings of the in-memory dataset against a real embedded database: reading a wide table of
// 100,000 rows, and editing 10,000 of them and applying the changes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

namespace {

constexpr int kRows = 100000;
constexpr int kEdits = 10000;

// Every column type the grid commonly shows; every third note is null.
constexpr const char* kSchema =
    "create table bench_rows (id integer not null primary key, name varchar(40), code char(8), "
    "amount numeric(15,2), ratio double precision, created timestamp, day_of date, "
    "note blob sub_type text)";

// One PSQL loop on the server side: far faster than 100,000 client round trips.
constexpr const char* kFill =
    "execute block as declare i integer = 1; begin "
    "while (i <= 100000) do begin "
    "insert into bench_rows values (:i, 'name ' || :i, 'C' || mod(:i, 1000), :i * 1.25, "
    ":i / 7.0, dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
    "dateadd(mod(:i, 3650) day to date '2000-01-01'), "
    "case when mod(:i, 3) = 0 then null else 'note of row ' || :i end); "
    "i = i + 1; end end";

testing_support::TempDatabase* g_database = nullptr;

// Connected the way the workbench connects: dialect 2.
std::unique_ptr<fb::Connection> workbenchConnection() {
    auto connection = std::make_unique<fb::Connection>("bench");
    connection->setParam("Database", g_database->database());
    connection->setParam("User_Name", g_database->user());
    connection->setParam("Password", g_database->password());
    connection->setParam("SQLDialect", "2");
    connection->connect();
    return connection;
}

void OpenWholeTable(benchmark::State& state) {
    auto connection = workbenchConnection();
    fb::Query query(connection.get(), "select * from bench_rows");
    dataset::Provider provider("bench_prd", &query);
    dataset::DataSet ds;
    ds.setProvider(&provider);
    for (auto _ : state) {
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        if (ds.recordCount() != kRows) state.SkipWithError("wrong row count");
        ds.close();  // freeing the rows is not part of reading them
        state.ResumeTiming();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                benchmark::Counter::kIsRate);
}

void EditAndApply(benchmark::State& state) {
    auto connection = workbenchConnection();
    fb::Query query(connection.get(), "select * from bench_rows order by id");
    dataset::Provider provider("bench_prd", &query);
    dataset::DataSet ds;
    ds.setProvider(&provider);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ds.open();
        ds.fieldFlags(ds.requireField("ID")).inKey = true;
        ds.setUpdateTable("BENCH_ROWS");
        ds.setUpdateMode(dataset::UpdateMode::WhereKeyOnly);
        const int name = ds.requireField("NAME");
        const int amount = ds.requireField("AMOUNT");
        ++round;  // new values each round, so every UPDATE really changes its row
        state.ResumeTiming();

        ds.first();
        for (int i = 0; i < kEdits; ++i, ds.next()) {
            ds.edit();
            ds.setValue(name, fb::Value::text("round " + std::to_string(round) + " row " +
                                              std::to_string(i)));
            ds.setValue(amount, fb::Value::integer(round * 100000LL + i, -2));
            ds.post();
        }
        ds.applyUpdates(*connection);

        state.PauseTiming();
        if (ds.changeCount() != 0) state.SkipWithError("changes left after apply");
        ds.close();
        state.ResumeTiming();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEdits,
                                                benchmark::Counter::kIsRate);
}

// Real time: the embedded engine works in threads of its own, which CPU time would miss.
BENCHMARK(OpenWholeTable)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EditAndApply)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        // Built once: the database outlives every benchmark and is dropped at the end.
        testing_support::TempDatabase database(kSchema);
        database.connection().executeDirect(kFill);
        database.connection().disconnect();  // let the benchmarks' own connections work alone
        g_database = &database;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_database = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
