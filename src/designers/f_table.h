// The table designer's window: the column grid and the index, foreign-key, check and trigger
// pages over a TableDesign, the generated script and its run. The model does the work; the
// window shows it and hands the user's edits to it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "designers/table_design.h"
#include "workbench/sqledit/token_kind.h"

class CodeEditor;
class ColumnGridModel;
class ColumnGridView;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class SqlEditorSupport;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
class Tdatabase_rec;
class TSynSQLSyn;
namespace fb {
class Connection;
}

class TF_table : public QWidget {
    Q_OBJECT

public:
    // kind: the obj_kind of what is designed (0 table, 1 view, 4 index, 5 check, 6 trigger,
    // 7 foreign key). An empty table name designs a new table; the object name "view" a new
    // view over the table; with kind 0 any other object name is a view's source, shown
    // read-only. scriptOnly: the whole table's script, read-only.
    TF_table(QWidget* owner, Tdatabase_rec* database, std::uint8_t kind,
             const std::string& tableName, const std::string& objectName, bool scriptOnly);
    ~TF_table() override;

    TableDesign& design() { return *m_design; }
    // The script editor's highlighter and the completion popup that serves all three editors.
    SqlEditorSupport& sqlSupport() { return *m_sql; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void PageControl1Change(int index);
    void p_obj_addClick();
    void p_obj_deleteClick();
    void dgrid_tableDoubleClicked(const QModelIndex& index);
    void nav_insertClick();
    void btn_execClick();
    void list_indexClick();
    void list_foreignClick();
    void list_checkClick();
    void list_triggerClick();
    void indexPanelChange();
    void foreignPanelChange();
    void checkPanelChange();
    void triggerPanelChange();
    void cmb_keyExit();

private:
    void buildPages();
    QWidget* buildTablePage();
    QWidget* buildIndexPage();
    QWidget* buildForeignPage();
    QWidget* buildCheckPage();
    QWidget* buildTriggerPage();
    QWidget* buildSqlPage();
    CodeEditor* makeSqlEditor(QWidget* parent, const char* name);
    void buildCompletion();
    void loadEditorWords();
    void completeIn(CodeEditor* editor);
    QString GetObjectItems(const QString& word, TtkTokenKind kind, const QString& text);
    void connectPanels();
    void showKindPages();
    QString caption() const;
    void loadFirst();
    void setGridColumns(bool view);
    void showWholeScript(bool loadedWhole);
    void loadPage(QWidget* page);
    void leavePage(QWidget* page);
    void fillList(DesignKind kind);
    QListWidget* listOf(DesignKind kind) const;
    std::string& currentNameOf(DesignKind kind);
    std::string selectedName(DesignKind kind) const;
    void selectName(DesignKind kind, const std::string& name);
    bool panelMatchesSelection(DesignKind kind);
    void renameFromPanel(DesignKind kind, QLineEdit* nameEdit);
    std::string keyTable() const;
    void fillColumnCombos();
    // The event combo holds a table's events, also for a new table not yet named; only the
    // trigger kind opened without a table holds the database's.
    bool offersTableEvents() const;
    void fillSlotGrid(QTableWidget* grid, int columns, const std::string& name);
    void slotChanged(QTableWidget* grid, int row);
    void showPrimaryKeyGlyph();
    void showPrimaryKeyEntry(const std::string& pk);
    void loadList(DesignKind kind, void (*load)(TableDesign&, fb::Connection&));
    // Before the designer makes a name: what other windows and tools made meanwhile is taken.
    void readTakenNames();
    void buildScriptPage();
    void refreshAll();

    std::unique_ptr<TableDesign> m_design;
    Tdatabase_rec* db_rec = nullptr;
    bool m_loaded = false;
    bool panel_busy = false;
    QWidget* m_lastPage = nullptr;
    std::string cur_index, cur_fk, cur_check, cur_trigger;
    std::string last_key_table;

    QTabWidget* PageControl1 = nullptr;
    QMenu* p_obj = nullptr;
    QAction* p_obj_add = nullptr;
    QAction* p_obj_delete = nullptr;
    QWidget* tab_table = nullptr;
    ColumnGridView* dgrid_table = nullptr;
    ColumnGridModel* m_grid = nullptr;
    QToolButton* nav_insert = nullptr;
    QToolButton* nav_delete = nullptr;
    QLineEdit* edt_remark = nullptr;
    QWidget* tab_index = nullptr;
    QListWidget* list_index = nullptr;
    QWidget* pnl_index = nullptr;
    QLineEdit* edt_index_name = nullptr;
    QTableWidget* dbview_indexs = nullptr;
    QComboBox* cmb_active = nullptr;
    QComboBox* cmb_unique = nullptr;
    QComboBox* cmb_sort = nullptr;
    QWidget* tab_foreign = nullptr;
    QListWidget* list_foreign = nullptr;
    QWidget* pnl_foreign = nullptr;
    QLineEdit* edt_foreign_name = nullptr;
    QComboBox* cmb_key = nullptr;
    QComboBox* cmb_ref = nullptr;
    QTableWidget* cxGrid3 = nullptr;
    QComboBox* cmb_ref_update = nullptr;
    QComboBox* cmb_ref_delete = nullptr;
    QWidget* tab_chk = nullptr;
    QListWidget* list_check = nullptr;
    QWidget* pnl_check = nullptr;
    QLineEdit* edt_check_name = nullptr;
    CodeEditor* mem_check = nullptr;
    QWidget* tab_trigger = nullptr;
    QListWidget* list_trigger = nullptr;
    QWidget* pnl_trigger = nullptr;
    QLineEdit* edt_trigger_name = nullptr;
    QSpinBox* edt_postion = nullptr;
    QComboBox* cmb_event = nullptr;
    QComboBox* cmb_trigger_active = nullptr;
    CodeEditor* edt_trigger_sql = nullptr;
    QWidget* tab_sql = nullptr;
    CodeEditor* edt_text = nullptr;
    QSplitter* m_sqlSplitter = nullptr;
    QPlainTextEdit* edt_msg = nullptr;
    QWidget* pnl_bottom = nullptr;
    QPushButton* btn_exec = nullptr;
    // SynSQLSyn1 and SynCompletionProposal1 on the script editor; the check and trigger editors
    // paint with highlighters of their own that take its words.
    std::unique_ptr<SqlEditorSupport> m_sql;
    TSynSQLSyn* m_checkWords = nullptr;
    TSynSQLSyn* m_triggerWords = nullptr;
};

// Opens a designer window for the object actions and shows it, non-modal and on top of its
// owner; the window deletes itself when closed. The arguments are the constructor's.
TF_table* OpenTableDesigner(QWidget* owner, Tdatabase_rec* database, std::uint8_t kind,
                            const std::string& tableName, const std::string& objectName,
                            bool scriptOnly);
