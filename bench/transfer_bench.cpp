// Rows per second of a Firebird-to-Firebird table copy of mixed column types, on a target with
// forced writes on and off, three ways: a prepared-insert loop (the floor the engine is held
// to), the transfer engine alone, and the wizard's run driven offscreen. Each iteration copies
// into a fresh target database, created outside the timing.
//   transfer_bench [--benchmark_filter=...]      VELMORA_TRANSFER_ROWS: rows (default 100000)
// On a busy machine wall times wander; instructions do not. One way at a time under callgrind,
// e.g. VELMORA_TRANSFER_ROWS=20000 valgrind --tool=callgrind transfer_bench
// --benchmark_filter=EngineAlone/forced_writes:0, and compare the inclusive cost of the way's
// function (EngineAlone, PreparedInsertLoop) with callgrind_annotate --inclusive=yes.
// Forced writes are set with gfix (firebird3.0-utils, which the server package pulls in).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "foundation/database_rec.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/fb/row_cursor.h"
#include "support/temp_database.h"
#include "transfer/f_data_tran.h"
#include "transfer/firebird_source.h"
#include "transfer/table_order.h"
#include "transfer/transfer_engine.h"
#include "workbench/dialogs.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUser = "SYSDBA";
constexpr const char* kPassword = "masterkey";

constexpr const char* kSchema =
    "create table bench_rows (id integer not null primary key, name varchar(40), code char(8), "
    "amount numeric(15,2), ratio double precision, created timestamp, day_of date, "
    "qty smallint, flag boolean, note blob sub_type text)";

constexpr const char* kInsert =
    "insert into bench_rows (id, name, code, amount, ratio, created, day_of, qty, flag, note) "
    "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)";

// Every third note is null, every fifth name; texts of several lengths, some with blanks.
std::string fillSql(int rows) {
    return "execute block as declare i integer = 1; begin "
           "while (i <= " +
           std::to_string(rows) +
           ") do begin "
           "insert into bench_rows values (:i, "
           "case when mod(:i, 5) = 0 then null else ' name ' || :i || rpad('', mod(:i, 17), 'x') "
           "end, "
           "'C' || mod(:i, 1000), :i * 1.25, :i / 7.0, "
           "dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
           "dateadd(mod(:i, 3650) day to date '2000-01-01'), mod(:i, 30000), mod(:i, 2) = 0, "
           "case when mod(:i, 3) = 0 then null else 'note of row ' || :i end); "
           "i = i + 1; end end";
}

int g_rows = 100000;
std::string g_sourcePath;

std::unique_ptr<fb::Connection> connectTo(const std::string& path) {
    auto connection = std::make_unique<fb::Connection>("bench");
    connection->setParam("Database", path);
    connection->setParam("User_Name", kUser);
    connection->setParam("Password", kPassword);
    connection->setParam("SQLDialect", "3");
    connection->connect();
    return connection;
}

// A fresh target with the table and no rows; no connection of this process holds it when
// gfix sets its write mode.
class TargetFile {
public:
    explicit TargetFile(bool forcedWrites) {
        static std::atomic<int> counter{0};
        path = testing_support::runDirectory() + "/target" + std::to_string(++counter) + ".fdb";
        fb::createDatabase(path, kUser, kPassword);
        connectTo(path)->executeDirect(kSchema);
        const std::string command = std::string("gfix -write ") +
                                    (forcedWrites ? "sync " : "async ") + path + " -user " + kUser +
                                    " -password " + kPassword;
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    }
    ~TargetFile() {
        try {
            fb::dropDatabase(path, kUser, kPassword);
        } catch (...) {
            std::remove(path.c_str());
        }
    }
    std::string path;
};

std::int64_t countRows(fb::Connection& connection) {
    fb::Query query(&connection, "select count(*) from bench_rows");
    return std::stoll(query.open().rows.at(0).at(0).toText());
}

void finish(benchmark::State& state, std::int64_t copied) {
    if (copied != g_rows)
        state.SkipWithError(("copied " + std::to_string(copied) + " rows").c_str());
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(g_rows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The floor: every source row bound straight into one prepared insert, in one transaction
// committed once a second and at the end, as the engine commits.
void PreparedInsertLoop(benchmark::State& state) {
    std::int64_t copied = 0;
    for (auto _ : state) {
        TargetFile file(state.range(0) != 0);
        auto source = connectTo(g_sourcePath);
        auto target = connectTo(file.path);
        const auto start = Clock::now();
        fb::RowCursor rows(*source, "select * from bench_rows");
        fb::Query insert(target.get(), kInsert);
        target->startTransaction();
        insert.prepare();
        auto lastCommit = Clock::now();
        fb::Row row;
        while (rows.next(row)) {
            for (std::size_t i = 0; i < row.size(); ++i)
                insert.params()[static_cast<int>(i)].setValue(row[i]);
            insert.execute();
            if (Clock::now() - lastCommit >= std::chrono::seconds(1)) {
                target->commit();
                target->startTransaction();
                lastCommit = Clock::now();
            }
        }
        target->commit();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        copied = countRows(*target);
    }
    finish(state, copied);
}

class QuietHost : public transfer::TransferHost {
public:
    void log(const std::string& line) override { last = line; }
    void progress(std::int64_t, std::int64_t, const std::string&) override {}
    void deleteFailed(const std::string& text) override { last = text; }
    std::string last;
};

void EngineAlone(benchmark::State& state) {
    std::int64_t copied = 0;
    for (auto _ : state) {
        TargetFile file(state.range(0) != 0);
        auto source = connectTo(g_sourcePath);
        auto target = connectTo(file.path);
        QuietHost host;
        const auto start = Clock::now();
        {
            transfer::FirebirdSource from(*source);
            transfer::TransferEngine engine(*target, host);
            engine.startTables(
                from,
                transfer::PlanTableTransfer(*target, {{true, "BENCH_ROWS", false, "BENCH_ROWS"}}),
                {}, {});
            engine.runToEnd();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        copied = countRows(*target);
    }
    finish(state, copied);
}

// Answers every question with its first button, so a run starts without a person.
class YesDialogs : public DialogService {
public:
    DialogButton showMessage(const DialogRequest& request) override {
        return request.buttons.front();
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

// The wizard as a user drives it: the Firebird source on the first page, the table ticked on
// the second, "下一步" runs it; the timing covers the run alone.
void WizardRun(benchmark::State& state) {
    static int targets = 0;
    std::int64_t copied = 0;
    for (auto _ : state) {
        TargetFile file(state.range(0) != 0);
        Tdatabase_rec& rec = GetDatabaseRec("bench_target_" + std::to_string(++targets), 0);
        rec.connection.setParam("Database", file.path);
        rec.connection.setParam("User_Name", kUser);
        rec.connection.setParam("Password", kPassword);
        rec.connection.connect();
        {
            TF_data_tran wizard(nullptr, rec);
            wizard.show();
            wizard.findChild<QComboBox*>("cmb_data_src")->setCurrentIndex(1);
            wizard.findChild<QLineEdit*>("edt_database")
                ->setText(QString::fromStdString(g_sourcePath));
            wizard.findChild<QLineEdit*>("edt_user")->setText(kUser);
            wizard.findChild<QLineEdit*>("edt_pwd")->setText(kPassword);
            wizard.GoToStep(2);
            for (transfer::TableEntry& table : wizard.lists().tables) table.sel = true;
            wizard.listsChanged();
            const auto start = Clock::now();
            wizard.GoToStep(3);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            if (!wizard.finished()) state.SkipWithError("the run did not finish");
        }
        copied = countRows(rec.connection);
        rec.connection.disconnect();
    }
    finish(state, copied);
}

void forcedWritesArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("forced_writes")
        ->Arg(0)
        ->Arg(1)
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(PreparedInsertLoop)->Apply(forcedWritesArgs);
BENCHMARK(EngineAlone)->Apply(forcedWritesArgs);
BENCHMARK(WizardRun)->Apply(forcedWritesArgs);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (const char* rows = std::getenv("VELMORA_TRANSFER_ROWS")) g_rows = std::atoi(rows);
    YesDialogs dialogs;
    SetDialogService(&dialogs);
    try {
        testing_support::TempDatabase source(kSchema);
        source.connection().executeDirect(fillSql(g_rows));
        g_sourcePath = source.database();
        benchmark::RunSpecifiedBenchmarks();
        FreeDatabaseRecs();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "transfer_bench: %s\n", e.what());
        return 1;
    }
    SetDialogService(nullptr);
    benchmark::Shutdown();
    return 0;
}
