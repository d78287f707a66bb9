// Start-up in its fixed order and the end of the run in reverse.
#include "workbench/main_program.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/report_functions.h"
#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "foundation/globals.h"
#include "foundation/startup.h"
#include "interpreter/data_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/live_counters.h"
#include "platform/user_error.h"
#include "workbench/dialogs.h"
#include "workbench/f_main.h"
#include "workbench/qt_text.h"
#include "workbench/qt_translation.h"
#include "workbench/quit_on_signal.h"

namespace {

constexpr const char* kTitle = "Velmora";

// Milliseconds since the kernel started this process (its start time is kept in clock ticks
// since boot, so the figure has the tick's resolution); loading the libraries is included.
double msSinceProcessStart() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // The fields after the command, whose name may hold blanks and parentheses; the start
    // time is the 22nd field, the 20th after the command.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 19; ++i) fields >> field;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticksPerMs = static_cast<double>(sysconf(_SC_CLK_TCK)) / 1000.0;
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 -
           static_cast<double>(startTicks) / ticksPerMs;
}

// The start-up benchmark's hook (bench/startup_bench.sh): with VELMORA_EXIT_WHEN_SHOWN=1 the
// program prints the time from its start to the main window shown and painted, and ends.
void exitWhenShownIfAsked() {
    if (qgetenv("VELMORA_EXIT_WHEN_SHOWN") != "1") return;
    // A zero timer fires once the events that the show posted (the first paint) are done.
    QTimer::singleShot(0, [] {
        std::printf("shown after %.0f ms\n", msSinceProcessStart());
        std::fflush(stdout);
        QApplication::exit(0);  // not quit(): that asks the window to close, which asks the user
    });
}

// A write past the file-size limit (ulimit -f) would end the program on the spot and leave the
// file it was writing behind; ignored, the write fails and its writer says so.
void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace

void ReportLiveInterpreterRecords() {
    const std::string unfreedEntries = EndInterpreter();
    if (!unfreedEntries.empty())
        ShowMessageDialog(DialogType::Information, toQString(unfreedEntries), {DialogButton::Ok},
                          QStringLiteral("提示"));
    FreeAllData();
    const std::string report = LiveRecordsReport();
    if (!report.empty())
        ShowMessageDialog(DialogType::Information, toQString(report), {DialogButton::Ok},
                          QStringLiteral("提示"));
}

std::unique_ptr<QMainWindow> StartUp() {
    ignoreFileSizeSignal();
    TDm_Data& dm = CreateDataModule();
    dm.ado_cnt_master.disconnect();
    std::string error;
    ConnectDbExpress(dm.ado_cnt_master, "", MasterDatabasePath(), kMasterUser, MasterPassword(),
                     error);
    // Firebird's client has put in its own handlers by now: ours replace them before the error
    // box below can wait for the user.
    InstallQuitOnSignals();
    // The engine's own text is not shown: the message table's text stands for every cause.
    if (!error.empty()) {
        ShowMessageDialog(DialogType::Error, toQString(LangStrings().value("database_cnt_err")),
                          {DialogButton::Yes});
        return nullptr;
    }
    try {
        WidenMasterPasswordColumn(dm.ado_cnt_master);
    } catch (const UserError& e) {
        ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
        return nullptr;
    }
    return std::make_unique<TF_main>();
}

int MainProgram(const std::function<void(QMainWindow&)>& extendWindow) {
    QApplication::setApplicationName(kTitle);
    InitAppPaths();
    LoadLanguageTable();
    // Before the first box, which may be start-up's own error box.
    const std::unique_ptr<QTranslator> qtTexts = InstallQtTranslation(LanguageCode);
    RegisterReportFunctions();
    StartInterpreter();
    int exitCode = 0;
    if (std::unique_ptr<QMainWindow> window = StartUp()) {
        if (extendWindow) extendWindow(*window);
        window->showMaximized();
        exitWhenShownIfAsked();
        exitCode = QApplication::exec();
    }
    // A signal ends the loop without the window's close: the records are freed here, after
    // the window that shows their rows.
    FreeDatabaseRecs();
    FreeDataModule();
    UnregisterReportFunctions();
    ReportLiveInterpreterRecords();
    FreeGlobals();
    return exitCode;
}
