// Start-up in its fixed order and the end of the run in reverse.
#include "workbench/main_program.h"

#include <QApplication>

#include "foundation/connect.h"
#include "foundation/dm_data.h"
#include "foundation/globals.h"
#include "foundation/startup.h"
#include "interpreter/data_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/live_counters.h"
#include "workbench/dialogs.h"
#include "workbench/qt_text.h"

namespace {

constexpr const char* kTitle = "Velmora";

// Stands in for the main window until the object tree and editor tabs exist.
std::unique_ptr<QMainWindow> CreateMainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName("F_main");
    window->setWindowTitle(kTitle);
    window->resize(1024, 700);
    return window;
}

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
    TDm_Data& dm = CreateDataModule();
    dm.ado_cnt_master.disconnect();
    std::string error;
    ConnectDbExpress(dm.ado_cnt_master, "", MasterDatabasePath(), "sysdba", MasterPassword(),
                     error);
    // The engine's own text is not shown: the message table's text stands for every cause.
    if (!error.empty()) {
        ShowMessageDialog(DialogType::Error, toQString(LangStrings().value("database_cnt_err")),
                          {DialogButton::Yes});
        return nullptr;
    }
    return CreateMainWindow();
}

int MainProgram() {
    QApplication::setApplicationName(kTitle);
    InitAppPaths();
    LoadLanguageTable();
    StartInterpreter();
    int exitCode = 0;
    if (std::unique_ptr<QMainWindow> window = StartUp()) {
        window->show();
        exitCode = QApplication::exec();
    }
    FreeDataModule();
    ReportLiveInterpreterRecords();
    FreeGlobals();
    return exitCode;
}
