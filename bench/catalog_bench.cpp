// Times connecting a database and opening its catalog datasets, as a double-click in the
// object tree does. Two measurements, best of RUNS each:
//  - records: the registry's record, ConnectDbExpress and OpenCatalogDataset in the tree's
//    order, timed per category (where the time goes);
//  - tree: the main window started offscreen on a temporary program folder whose master
//    database registers DATABASE with auto login, and the tree's own double-click on its node
//    (a disconnect through the popup's item between runs).
//   catalog_bench DATABASE [RUNS]         (bench/catalog_bench.sh makes DATABASE)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "foundation/globals.h"
#include "foundation/startup.h"
#include "interpreter/interpreter_lifetime.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"
#include "workbench/f_main.h"
#include "workbench/main_program.h"
#include "workbench/object_tree.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kGoalMs = 500;
constexpr int kDefaultRuns = 5;
constexpr const char* kUser = "SYSDBA";

// Milliseconds since start as a double, so sub-millisecond steps still show their fractions.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The tree's connect reads the categories in this order; stored programs come last and only
// when the database has p_object.
constexpr std::array<CatalogCategory, 10> kConnectReadOrder{
    CatalogCategory::Tables,    CatalogCategory::Views,    CatalogCategory::Procedures,
    CatalogCategory::Functions, CatalogCategory::Indexes,  CatalogCategory::ForeignKeys,
    CatalogCategory::Checks,    CatalogCategory::Triggers, CatalogCategory::Generators,
    CatalogCategory::Exceptions};

struct Step {
    const char* what;
    double ms = 0;
    int rows = 0;
};

// One run of the records measurement: count says how many entries of steps are filled, and total
// covers the connect and every category together.
struct RecordsRun {
    // Room for the connect plus one entry per category; a run fills 11 at most, or 12 when stored
    // programs are read.
    std::array<Step, kCatalogCategoryCount + 1> steps{};  // the connect, then each category
    int count = 0;
    double total = 0;
};

// Scans the tables dataset, whose rows are numbered from 1, for one named p_object. Trailing
// spaces are trimmed and case is ignored, so "P_OBJECT   " matches; an all-space name trims to
// empty and does not.
bool hasStoredPrograms(const dataset::DataSet& tables) {
    const int field = tables.fieldIndex("obj_name");
    for (int row = 1; row <= tables.recordCount(); ++row) {
        std::string name = tables.valueAt(row, field).text();
        name.erase(name.find_last_not_of(' ') + 1);
        if (rtl::sameAsciiNoCase(name, "p_object")) return true;
    }
    return false;
}

// Only OpenCatalogDataset is timed; the row count is read after the clock stops, and the step is
// labelled with the category's provider prefix.
void openTimed(Tdatabase_rec& rec, CatalogCategory category, RecordsRun& run) {
    const Clock::time_point start = Clock::now();
    OpenCatalogDataset(rec, category);
    run.steps[run.count++] = {CatalogProviderPrefix(category), msSince(start),
                              rec.dataset(category).recordCount()};
}

// Times a single connect-and-open pass. The total runs from fetching the record to the last
// category, connect included, and a connect error is thrown so that main reports it and exits 1.
RecordsRun connectRecord(const std::string& database) {
    RecordsRun run;
    const Clock::time_point start = Clock::now();
    Tdatabase_rec& rec = GetDatabaseRec("bench_catalog", 0);
    std::string error;
    ConnectDbExpress(rec.connection, "", database, kUser, "", error);
    if (!error.empty()) throw std::runtime_error(error);
    run.steps[run.count++] = {"connect", msSince(start), 0};
    for (CatalogCategory category : kConnectReadOrder) openTimed(rec, category, run);
    if (hasStoredPrograms(rec.dataset(CatalogCategory::Tables)))
        openTimed(rec, CatalogCategory::StoredPrograms, run);
    run.total = msSince(start);
    // The disconnect falls outside the total, and it makes the next run connect afresh instead of
    // finding the record already connected.
    rec.connection.disconnect();
    return run;
}

void printRecordsRun(const RecordsRun& best, double first, int runs) {
    std::printf("records: connect and open every category, best of %d\n", runs);
    for (int i = 0; i < best.count; ++i)
        std::printf("  %-16s %6d rows %9.1f ms\n", best.steps[i].what, best.steps[i].rows,
                    best.steps[i].ms);
    std::printf("  %-16s %16s %6.1f ms (first run %.1f ms, goal %.0f ms)\n", "total", "",
                best.total, first, kGoalMs);
}

// Keeps the whole fastest run, not the fastest of each step, so the printed per-category lines add
// up to one real total. The first run is also printed on its own as the cold one. main guarantees
// runs is at least 1, so best is always set.
double benchRecords(const std::string& database, int runs) {
    RecordsRun best;
    double first = 0;
    for (int i = 0; i < runs; ++i) {
        RecordsRun run = connectRecord(database);
        if (i == 0) first = run.total;
        if (i == 0 || run.total < best.total) best = run;
    }
    printRecordsRun(best, first, runs);
    std::fflush(stdout);
    FreeDatabaseRecs();
    return best.total;
}

// --- the tree ---

constexpr const char* kTreeName = "bench_tree";

// Builds the master database the program reads at startup: a databases table holding one row that
// registers DATABASE under kTreeName with user SYSDBA and auto_login 'Y'.
void createMaster(const std::string& master, const std::string& database) {
    fb::createDatabase(master, kUser, "");
    fb::Connection connection;
    connection.setParam("Database", master);
    connection.setParam("User_Name", kUser);
    connection.connect();
    connection.executeDirect(
        "create table databases (server_ip varchar(255), database_nm varchar(255) not null, "
        "database_path varchar(255), user_no varchar(30), password varchar(255), auto_login "
        "char(1))");
    fb::Query insert(&connection, "insert into databases values ('', :n, :p, 'SYSDBA', '', 'Y')");
    insert.params().byName("n").setValue(fb::Value::text(kTreeName));
    insert.params().byName("p").setValue(fb::Value::text(database));
    insert.execute();
}

// Finds the registered database among the children of the tree's database root by the text in
// column 0, and throws if startup listed no such node.
QTreeWidgetItem* databaseNode(TF_main& window) {
    QTreeWidgetItem* root = window.objectTree().databaseRoot();
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QLatin1String(kTreeName)) return root->child(i);
    throw std::runtime_error("the registered database has no node");
}

// The double-click handler is called directly, so the node is made current first. A node that
// still has no children afterwards means no connect happened, and that is thrown rather than timed
// as a result.
double treeDoubleClick(TF_main& window) {
    QTreeWidgetItem* node = databaseNode(window);
    window.findChild<QTreeWidget*>("tv_left")->setCurrentItem(node);
    const Clock::time_point start = Clock::now();
    window.objectTree().tv_leftDblClick();
    const double ms = msSince(start);
    if (node->childCount() == 0) throw std::runtime_error("the double-click did not connect");
    window.objectTree().p_connectionClick();  // disconnects: the next run connects afresh
    return ms;
}

// Lays out a temporary program folder (bin, db, ini) with a one-entry language file and the master
// database, and points the app paths at bin inside it. QTemporaryDir deletes the folder when this
// returns.
double benchTree(const std::string& database, int runs) {
    QTemporaryDir folder;
    const std::string root = folder.path().toStdString();
    for (const char* sub : {"/bin", "/db", "/ini"})
        QDir().mkpath(QString::fromStdString(root + sub));
    std::ofstream(root + "/ini/lang.ini") << "[ch]\ndatabase_cnt_err=主库打不开\n";
    createMaster(root + "/db/fb_master.fdb", database);

    InitAppPathsFrom(root + "/bin/velmora");
    LoadLanguageTable();
    StartInterpreter();
    double best = 0, first = 0;
    // If StartUp returns no window, no runs happen and best and first are printed as 0.
    if (std::unique_ptr<QMainWindow> window = StartUp()) {
        window->show();
        for (int i = 0; i < runs; ++i) {
            const double ms = treeDoubleClick(static_cast<TF_main&>(*window));
            if (i == 0) first = ms;
            if (i == 0 || ms < best) best = ms;
        }
    }
    // Teardown releases database records, the data module, the interpreter, and then the globals.
    FreeDatabaseRecs();
    FreeDataModule();
    EndInterpreter();
    FreeGlobals();
    std::printf("tree: double-click on the database node, best of %d\n", runs);
    std::printf("  %-16s %16s %6.1f ms (first run %.1f ms, goal %.0f ms)\n", "total", "", best,
                first, kGoalMs);
    std::fflush(stdout);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // The platform has to be chosen before QApplication is constructed. An explicit
    // QT_QPA_PLATFORM is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set after QApplication, which takes the locale from the environment, so printf writes a '.'
    // as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: catalog_bench DATABASE [RUNS]\n");
        return 2;
    }
    // Resolved against the current directory so that both the direct connect and the path
    // registered in the master name the same file.
    const std::string database = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toStdString();
    // A non-numeric or non-positive RUNS becomes 1; atoi("x") gives 0, which max raises to 1.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : kDefaultRuns;
    try {
        const double records = benchRecords(database, runs);
        const double tree = benchTree(database, runs);
        // Exit code 0 only when both best times are within the goal; otherwise 1.
        return std::max(records, tree) <= kGoalMs ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalog_bench: %s\n", e.what());
        return 1;
    }
}
