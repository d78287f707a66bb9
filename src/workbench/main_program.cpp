// Start-up in its fixed order and the end of the run in reverse.
#include "workbench/main_program.h"

#include <QApplication>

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
#include "workbench/quit_on_signal.h"

namespace {

constexpr const char* kTitle = "Velmora";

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
    try {
        WidenMasterPasswordColumn(dm.ado_cnt_master);
    } catch (const UserError& e) {
        ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
        return nullptr;
    }
    return std::make_unique<TF_main>();
}

int MainProgram() {
    QApplication::setApplicationName(kTitle);
    InitAppPaths();
    LoadLanguageTable();
    StartInterpreter();
    int exitCode = 0;
    if (std::unique_ptr<QMainWindow> window = StartUp()) {
        // The master connection has loaded Firebird's client, whose signal handlers these
        // replace.
        InstallQuitOnSignals();
        window->showMaximized();
        exitCode = QApplication::exec();
    }
    // A signal ends the loop without the window's close: the records are freed here, after
    // the window that shows their rows.
    FreeDatabaseRecs();
    FreeDataModule();
    ReportLiveInterpreterRecords();
    FreeGlobals();
    return exitCode;
}
