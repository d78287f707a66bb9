// Timings of the in-memory dataset against a real embedded database: reading a wide table of
// 100,000 rows, editing 10,000 of them and applying the changes; and scrolling with a grid's
// listener subscribed, counting the allocations it makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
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

// Every operator new of the process, the engine's threads included; read around a loop that
// runs while the engine is idle.
std::atomic<long long> g_allocations{0};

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

// A grid hears every move of the cursor; moving must not allocate for it.
void ScrollWithListener(benchmark::State& state) {
    fb::ResultSet rows;
    fb::FieldDef id;
    id.name = "ID";
    id.type = fb::DataType::Integer;
    rows.fields = {id};
    for (int i = 0; i < kRows; ++i) rows.rows.push_back({fb::Value::integer(i)});
    dataset::DataSet ds;
    ds.open(std::move(rows));
    long long heard = 0;
    dataset::Subscription listening = ds.subscribe([&heard](dataset::Event) { ++heard; });
    long long moves = 0;
    long long before = g_allocations.load();
    for (auto _ : state) {
        for (ds.first(); !ds.eof(); ds.next()) ++moves;
        benchmark::DoNotOptimize(heard);
    }
    long long allocations = g_allocations.load() - before;
    state.counters["allocs/next"] = static_cast<double>(allocations) / static_cast<double>(moves);
    state.counters["moves"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

// Real time: the embedded engine works in threads of its own, which CPU time would miss.
BENCHMARK(OpenWholeTable)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EditAndApply)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScrollWithListener)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Replaced for the whole program so that ScrollWithListener can count; the deletes pair with
// malloc.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
