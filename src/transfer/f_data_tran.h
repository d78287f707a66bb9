// The data-transfer wizard "数据转移": choose the source, choose what goes where, run and watch
// the log. The copying itself is the transfer engine's; the window drives it a step at a time,
// letting the message loop run between rows.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fb/connection.h"
#include "platform/odbc/connection.h"
#include "transfer/transfer_engine.h"
#include "transfer/transfer_lists.h"
#include "transfer/transfer_settings.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class CodeEditor;
class ListGridModel;
class ListDelegate;
class Tdatabase_rec;
namespace office {
class Workbook;
struct CellMark;
}
namespace transfer {
class WorkbookSheet;
}

class TF_data_tran : public QDialog, private transfer::TransferHost {
    Q_OBJECT

public:
    TF_data_tran(QWidget* owner, Tdatabase_rec& target);
    ~TF_data_tran() override;

    int step() const { return m_step; }
    bool paused() const { return m_paused; }
    bool finished() const { return m_finished; }
    transfer::SourceKind sourceKind() const { return m_sourceKind; }
    transfer::TransferLists& lists() { return m_lists; }
    bool tableMode() const;
    // Refreshes both grids after the lists were changed from outside.
    void listsChanged();
    // Saves the workbook with the texts of refused rows into a copy; throws UserError.
    void SaveMarkedCopy(const std::string& path);

    void GoToStep(int n);

protected:
    // The one step that needs a SQL Server; error is empty on success (ConnectAdo's contract).
    virtual void connectSqlServer(odbc::Connection& connection, const std::string& host,
                                  const std::string& database, const std::string& user,
                                  const std::string& password, std::string& error);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void cmb_data_srcChange(int index);
    void ck_show_pwdClick();
    void btn_filenameClick();
    void ck_from_queryClick();
    void btn_nextClick();
    void btn_preClick();
    void btn_save_copyClick();
    void tableview_fromTopRecordIndexChanged(int top);
    void tableview_toTopRecordIndexChanged(int top);
    void tableview_toClick(const QModelIndex& index);
    void p_selectClick();
    void p_cancelClick();
    void p_invertClick();
    void p_deleteClick();

private:
    // Building the window.
    void buildPages();
    QWidget* buildSourcePage();
    QWidget* buildConnectionPage();
    QWidget* buildListsPage();
    QWidget* buildProgressPage();
    void buildButtons();
    void buildMenu();

    // The window's own routines.
    void FormShow();
    void SetSourceKind(int kind);
    void RunTransfer(bool resume);
    void startRun();
    void runSlices();
    void showReports();
    bool confirmRun();
    void SetPaused(bool value);
    void SetFinished(bool value);
    void FillTargetTables();
    void LoadTransferSettings();
    void SaveTransferSettings();
    bool cmb_tableExit();
    // The listed table the combo's text names: as it stands (a blank that begins a name is part
    // of it), else without the blanks around it and regard to case; -1 for none.
    int listedTargetTable() const;
    void showOnlyActiveTab();

    // The marks of refused rows, kept in the workbook until saved into a copy.
    bool saveMarkedCopyAs();
    bool unsavedMarks() const;
    bool confirmDropMarks();
    void dropWorkbook();

    // Sources and lists (f_data_tran_lists.cpp).
    bool ValidateSource();
    bool validateSheet();
    bool connectSource();
    bool LoadTableLists();
    void loadSourceSide();
    void loadTargetSide();
    bool OpenExcelSource();
    void ResetFieldLists();
    void bindGrids();
    void SetSelection(transfer::SelectionCommand command);
    void openFieldMap(int row);
    std::string targetTableText() const;

    // TransferHost: the log, the progress bar and panel, a failed delete.
    void log(const std::string& line) override;
    void progress(std::int64_t position, std::int64_t maximum, const std::string& panel) override;
    void deleteFailed(const std::string& text) override;

    // What the engine reported since the window last showed it.
    struct Progress {
        std::int64_t position = 0;
        std::int64_t maximum = 0;
        std::string panel;
        bool changed = false;
    };

    Tdatabase_rec& m_target;
    transfer::SourceKind m_sourceKind = transfer::SourceKind::None;
    int m_step = 1;
    bool m_finished = true;
    bool m_paused = false;
    bool m_queryMode = false;  // the mode the lists were loaded for

    fb::Connection firebird_cnt{"firebird_cnt"};
    odbc::Connection mssql_cnt;
    std::unique_ptr<transfer::TransferSource> m_source;
    std::unique_ptr<office::Workbook> m_workbook;
    std::unique_ptr<transfer::WorkbookSheet> m_sheet;
    std::unique_ptr<transfer::TransferEngine> m_engine;
    std::vector<office::CellMark> m_savedMarks;  // as the last saved copy holds them
    transfer::TransferLists m_lists;
    std::vector<std::string> m_targetNames;  // the right combo's items
    std::string m_pendingLog;
    Progress m_progress;
    QString m_deleteFailure;

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QComboBox* cmb_data_src = nullptr;
    QLineEdit* edt_server_name = nullptr;
    QLineEdit* edt_database = nullptr;
    QLineEdit* edt_user = nullptr;
    QLineEdit* edt_pwd = nullptr;
    QCheckBox* ck_show_pwd = nullptr;
    QLineEdit* edt_filename = nullptr;
    QPushButton* btn_filename = nullptr;
    QSpinBox* edt_title = nullptr;
    QSpinBox* edt_return = nullptr;
    QComboBox* cmb_table = nullptr;
    QCheckBox* ck_from_query = nullptr;
    CodeEditor* edt_query_sql = nullptr;
    CodeEditor* edt_cliear_sql = nullptr;
    QTableView* tableview_from = nullptr;
    QTableView* tableview_to = nullptr;
    QCheckBox* ck_delete_onley = nullptr;
    QPlainTextEdit* mem_msg = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* pnl_record = nullptr;
    QPushButton* btn_save_copy = nullptr;
    QFileDialog* dlg_save = nullptr;
    QPushButton* btn_pre = nullptr;
    QPushButton* btn_next = nullptr;
    QMenu* pm_from = nullptr;
    ListGridModel* m_fromModel = nullptr;
    ListGridModel* m_toModel = nullptr;
    ListDelegate* m_toCombo = nullptr;
};
