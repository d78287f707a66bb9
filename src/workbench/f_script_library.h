// The script library's window: the library's rows in a grid whose popup "批量" imports files
// and runs the selected scripts against the main window's target database.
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

    TF_script_library(QWidget* parent, fb::Connection* master, TargetRequest requireTarget);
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

    ScriptLibrary m_library;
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

// Shows the main window's script library, made and read on first use and read again on each
// later opening; runs go to the main window's target database. Null when the library cannot
// be read: the error has been shown.
TF_script_library* OpenScriptLibrary(TF_main& main);
