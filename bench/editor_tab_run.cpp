// Runs a program file through a real editor tab offscreen, as "执行" does, or steps it with the
// debugger; prints the seconds the run took (or the milliseconds per step) on stdout.
//   editor_tab_run run  DATABASE PROGRAM_FILE
//   editor_tab_run step DATABASE PROGRAM_FILE STEPS
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console.h"
#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/globals.h"
#include "interpreter/fun_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/registry.h"
#include "workbench/editor_tab.h"
#include "workbench/f_debug.h"
#include "workbench/qt_text.h"

namespace {

// Times a program file inside an offscreen editor tab, printing either the seconds of one run or
// the milliseconds per debugger step on stdout. main starts the interpreter, connects the bench
// database record to the DATABASE argument, builds a TF_debug tab around a BenchHost, loads the
// file into its editor, then calls runInTab or millisecondsPerStep. The tab and host live in an
// inner block, so they are destroyed before EndInterpreter and FreeDatabaseRecs run.
constexpr const char* kDatabaseName = "bench";

// The main window's part the tab asks for: the database box names the bench database.
class BenchHost final : public EditorTabHost {
public:
    QString databaseBoxText() const override { return QString::fromUtf8(kDatabaseName); }
    void tabStateChanged() override {}
    EditorTab* debugOwner() const override { return m_owner; }
    // Stores the tab so debugOwner hands the same tab back; nothing else changes m_owner.
    void SetDebugOwner(EditorTab* tab) override { m_owner = tab; }
    void setTabVisible(EditorTab*, bool) override {}

private:
    EditorTab* m_owner = nullptr;
};

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double runInTab(TF_debug& tab) {
    QElapsedTimer clock;
    clock.start();
    tab.RunEditor();
    // Pending Qt events are handled before the clock is read, so their time counts toward the run.
    QApplication::processEvents();
    return clock.nsecsElapsed() / 1e9;
}

double millisecondsPerStep(TF_debug& tab, int steps) {
    tab.BeginDebug();
    QElapsedTimer clock;
    clock.start();
    int taken = 0;
    // Stops early once the tab has left debugging, so fewer than the requested steps may be timed.
    for (; taken < steps && tab.debugging(); ++taken) tab.StepDebug();
    // The divisor is at least 1, so zero steps taken still gives a number: 12 ms over 4 steps
    // gives 3.
    const double ms = clock.nsecsElapsed() / 1e6 / std::max(taken, 1);
    if (tab.debugging()) tab.EndDebug();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: editor_tab_run run|step DATABASE PROGRAM_FILE [STEPS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    StartInterpreter();
    Tdatabase_rec& database = GetDatabaseRec(kDatabaseName, 0);
    std::string error;
    // User and password come from the environment, defaulting to sysdba and MasterPassword().
    ConnectDbExpress(database.connection, "", argv[2], console::Environment("ISC_USER", "sysdba"),
                     console::Environment("ISC_PASSWORD", MasterPassword()), error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    {
        BenchHost host;
        TF_debug tab(CreateFunRec("", &database.connection, "", "", nullptr), host);
        tab.resize(1000, 700);
        tab.show();
        tab.SetSqlType(1);
        tab.editor()->setPlainText(toQString(readFile(argv[3])));
        // Any mode other than "step" runs; STEPS defaults to 1000 when absent.
        if (mode == "step")
            std::printf("%.4f\n", millisecondsPerStep(tab, argc > 4 ? std::atoi(argv[4]) : 1000));
        else
            std::printf("%.4f\n", runInTab(tab));
    }
    EndInterpreter();
    FreeDatabaseRecs();
    return 0;
}
