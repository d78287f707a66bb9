// The script library's window: the library's rows in a grid whose popup "批量" imports files
// and runs the selected scripts against the database chosen in the main window's
// cmb_database. The main window's object grid shows the same rows with the same commands.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "workbench/script_library.h"

class ObjectGrid;
class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QPoint;
class QToolBar;
class TF_main;
class Tdatabase_rec;

class TF_script_library : public QMainWindow {
    Q_OBJECT

public:
    // The target of a run, null when there is none (the request has told the user).
    using TargetRequest = std::function<Tdatabase_rec*()>;

    // The library is the main window's and outlives this window.
    TF_script_library(QWidget* parent, ScriptLibrary& library, TargetRequest requireTarget);
    ~TF_script_library() override;

    ScriptLibrary& library() { return m_library; }
    // "obj_name" of the selected grid rows, in the order they were selected.
    std::vector<std::string> selectedNames() const;

private slots:
    void p_imputClick();
    void P_runClick();
    void p_objectPopup(const QPoint& at);
    void ShowRecordPosition();
    void stretchNameColumn();

private:
    void buildActions();
    void buildToolbar();
    void buildGrid();
    void buildPopupMenu();
    void buildStatusBar();
    void buildFileDialog();

    ScriptLibrary& m_library;
    TargetRequest m_requireTarget;

    QAction* p_imput = nullptr;
    QAction* P_run = nullptr;
    QToolBar* ToolBar1 = nullptr;
    ObjectGrid* cxGrid1 = nullptr;
    QMenu* p_object = nullptr;
    QMenu* p_batch = nullptr;
    QLabel* StatusBar1Panel0 = nullptr;
    QFileDialog* dlg_open = nullptr;
};

// Shows the main window's script library, made on first use and read again on each opening;
// runs go to the database chosen in the main window's cmb_database. Null when the library
// cannot be read: the error has been shown.
TF_script_library* OpenScriptLibrary(TF_main& main);

// The commands "导入" and "运行" of either grid that shows the library.
// Imports the files chosen in the dialog, when it is confirmed.
void ImportLibraryFiles(ScriptLibrary& library, QFileDialog& dlg_open);
// Asks "是否运行所选语句?" and runs the named scripts on the target; nothing without a
// target or without names.
void RunLibraryScripts(ScriptLibrary& library, const std::vector<std::string>& names,
                       Tdatabase_rec* target);
