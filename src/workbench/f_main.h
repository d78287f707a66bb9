// The main window: the object tree, the object grid, the docked editor tabs and the toolbar
// that drives the active tab. It wires these parts together; each does its work in its unit.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/query.h"
#include "workbench/editor_tab.h"

class ObjectGrid;
class ObjectTree;
class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QProgressBar;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class ScriptLibrary;
class TF_debug;
class Tdatabase_rec;
class WorkbenchTraceHost;
struct Tfun_rec;

class TF_main : public QMainWindow, private EditorTabHost {
    Q_OBJECT

public:
    explicit TF_main(QWidget* parent = nullptr);
    ~TF_main() override;

    Tfun_rec* OpenEditorTab(const std::string& name, const std::string& text,
                            const std::string& file, std::int8_t sqlType, std::uint8_t typeLock);
    Tdatabase_rec* TargetDatabase() const;
    bool RequireTargetDatabase();
    // The database chosen in cmb_database, where library scripts run; with none the message
    // "请选择要运行的数据库!" and null.
    Tdatabase_rec* RequireLibraryTarget();
    void SetDebugOwner(EditorTab* tab) override;
    void ShowDebugOwner();
    void SetTabDatabase(Tdatabase_rec* database);
    void ShowRecordPosition(const dataset::DataSet* data);
    void pg_mainChange();

    EditorTab* debugOwner() const override { return m_debugOwner; }
    EditorTab* activeEditorTab() const;
    ObjectTree& objectTree() const { return *m_tree; }
    dataset::DataSet& masterDataSet() { return dbc_m; }
    // The script library over the master connection; null without a data module.
    ScriptLibrary* scriptLibrary() const { return m_library.get(); }

    // The save of the active tab once a path is chosen: ".sql" added when the path has no
    // ".", the overwrite question when the file exists. False when nothing was written.
    bool SaveActiveTabTo(const QString& chosenPath);
    // Closes an editor tab unless it refuses; false when it stays.
    bool CloseEditorTab(EditorTab* tab);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void btn_newClick();
    void btn_begClick();
    void btn_stepClick();
    void btn_traceClick();
    void btn_continueClick();
    void btn_endClick();
    void btn_runClick();
    void cmb_sql_typeChange(int index);
    void cmb_databaseChange(int index);
    void actFileOpenExecute();
    void actFileSaveExecute();
    void pg_mainTabCloseRequested(int index);
    void p_imputClick();
    void P_runClick();

private:
    void buildMasterDataSet();
    void buildActions();
    void buildMainMenu();
    void buildToolbar();
    QToolButton* addToolButton(const char* name, const char* caption);
    void buildObjectTree();
    void buildPages();
    void buildStatusBar();
    void buildFileDialogs();
    void connectToolbar();
    void wireScriptLibrary();

    // EditorTabHost
    QString databaseBoxText() const override;
    void tabStateChanged() override;
    void setTabVisible(EditorTab* tab, bool visible) override;

    // The database named in cmb_database; null for none.
    Tdatabase_rec* chosenDatabase() const;
    EditorTab* tabOfPage(QWidget* page) const;
    EditorTab* tabOfEntry(const Tfun_rec* entry) const;
    Tfun_rec* openSession(const std::string& name, const std::string& text);
    TF_debug* dockNewTab(Tfun_rec* entry);
    void applyToolbar(const ToolbarState& state);
    void syncToolbar(EditorTab* tab);
    void showEditorTab(EditorTab* tab, std::int8_t sqlType, std::uint8_t typeLock);
    void loadFile(EditorTab& tab, Tfun_rec* entry, const std::string& file);
    void debugCommand(void (EditorTab::*command)());
    bool closeQuery();
    // Asked before a tab the user closes loses text typed since it was opened, loaded or saved.
    bool confirmDiscardChanges(EditorTab* tab);

    // The master table "databases": query, provider and client dataset.
    fb::Query dbs_m;
    dataset::Provider prd_M;
    dataset::DataSet dbc_m;

    EditorTab* m_debugOwner = nullptr;
    // In the order they were docked; their pages belong to pg_main.
    std::vector<EditorTab*> m_tabs;
    bool m_shown = false;
    std::unique_ptr<WorkbenchTraceHost> m_traceHost;
    std::unique_ptr<ScriptLibrary> m_library;

    QToolBar* ToolBar1 = nullptr;
    QComboBox* cmb_database = nullptr;
    QToolButton* btn_new = nullptr;
    QToolButton* btn_beg = nullptr;
    QToolButton* btn_step = nullptr;
    QToolButton* btn_trace = nullptr;
    QToolButton* btn_continue = nullptr;
    QToolButton* btn_end = nullptr;
    QToolButton* btn_run = nullptr;
    QToolButton* btn_find = nullptr;
    QToolButton* btn_replace = nullptr;
    QComboBox* cmb_sql_type = nullptr;
    QTreeWidget* tv_left = nullptr;
    QSplitter* cxSplitter1 = nullptr;
    QTabWidget* pg_main = nullptr;
    QWidget* tab_object = nullptr;
    ObjectGrid* cxGrid1 = nullptr;
    QLabel* StatusBar1Panel0 = nullptr;
    QLabel* StatusBar1Panel1 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QAction* actFileOpen = nullptr;
    QAction* actSearch = nullptr;
    QAction* actSearchReplace = nullptr;
    QAction* actSearchNext = nullptr;
    QAction* actFileSave = nullptr;
    QAction* p_about = nullptr;
    QAction* m_support = nullptr;
    QFileDialog* dlg_open = nullptr;
    QFileDialog* dlg_save = nullptr;
    ObjectTree* m_tree = nullptr;
};
