// The registration dialog of one database: adds, edits, removes or shows a row of the master
// table "databases" and, when opened for connecting, connects the database before saving.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dataset {
class DataSet;
}

// What the dialog was opened for: the tag of the tree's menu item.
enum class DatabaseDialogMode : int { Remove = 0, Add = 1, Edit = 2, EditAndConnect = 3,
                                      Properties = 4 };

// dbc_m is the main window's dataset over "select * from databases"; its changes are applied
// to the master connection (Dm_Data->ado_cnt_master), so it must find rows by "DATABASE_NM".
// For every mode but Add the caller positions it on the row first. A successful save ends
// exec() with accept(); closing the window cancels and leaves dbc_m and the tree as they were.
class TF_database : public QDialog {
    Q_OBJECT

public:
    TF_database(QWidget* owner, int mode, QTreeWidgetItem* databaseRoot, dataset::DataSet& dbc_m,
                QTreeWidget* tree);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void btn_okClick();
    void ck_show_passwordClick();
    void edt_database_pathDblClick();

private:
    struct Entry;  // the fields' texts

    void buildTopPanel();
    void buildButtonPanel();
    void buildOpenDialog();
    void applyMode();
    void fillFromRow();
    Entry enteredValues() const;

    bool nameIsAcceptable(const Entry& entry);
    bool confirmRemoval();
    bool connectDatabase(const Entry& entry);
    bool saveEntry(const Entry& entry, bool removeRow);
    bool writeRow(const Entry& entry);
    std::string passwordToStore(const std::string& typed) const;
    void updateTree(const Entry& entry, bool removeRow);
    void showError(const std::string& text);

    DatabaseDialogMode m_mode;
    QTreeWidgetItem* m_databaseRoot;
    dataset::DataSet& m_dbc_m;
    QTreeWidget* m_tree;

    QWidget* pnl_top = nullptr;
    QLineEdit* edt_server_ip = nullptr;
    QLineEdit* edt_database_nm = nullptr;
    QLineEdit* edt_database_path = nullptr;
    QLineEdit* edt_user_no = nullptr;
    QLineEdit* edt_password = nullptr;
    QCheckBox* ck_auto_login = nullptr;
    QCheckBox* ck_show_password = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* btn_ok = nullptr;
    QFileDialog* dlg_open = nullptr;
};
