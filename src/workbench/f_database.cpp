// The database registration dialog: its fields, name checks, connecting and saving the row.
#include "workbench/f_database.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "foundation/password_store.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/connection.h"
#include "platform/fb/transaction_scope.h"
#include "workbench/dialogs.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"
#include "workbench/script_runner.h"

namespace {

constexpr const char* kNameMissing = "该数据库名称不存在!";
constexpr const char* kNameTaken = "该数据库名称已存在!";
constexpr const char* kNameEmpty = "数据库名称不能为空!";
constexpr const char* kAskRemove = "是否移除该数据库?";

constexpr const char* kServerIp = "SERVER_IP";
constexpr const char* kDatabaseNm = "DATABASE_NM";
constexpr const char* kDatabasePath = "DATABASE_PATH";
constexpr const char* kUserNo = "USER_NO";
constexpr const char* kPassword = "PASSWORD";
constexpr const char* kAutoLogin = "AUTO_LOGIN";

constexpr int kClientWidth = 610;
constexpr int kClientHeight = 327;

std::string rowText(const dataset::DataSet& rows, const char* field) {
    return rows.value(field).toText();
}

// What the tree opens too: the path with its blanks cut, or the name when there is no path.
std::string databaseToOpen(const std::string& path, const std::string& name) {
    const QString trimmed = toQString(path).trimmed();
    return trimmed.isEmpty() ? name : fromQString(trimmed);
}

}  // namespace

struct TF_database::Entry {
    std::string server_ip;
    std::string database_nm;
    std::string database_path;
    std::string user_no;
    std::string password;  // as typed
    bool auto_login = false;
};

TF_database::TF_database(QWidget* owner, int mode, QTreeWidgetItem* databaseRoot,
                         dataset::DataSet& dbc_m, QTreeWidget* tree)
    : QDialog(owner), m_mode(static_cast<DatabaseDialogMode>(mode)),
      m_databaseRoot(databaseRoot), m_dbc_m(dbc_m), m_tree(tree) {
    setObjectName("F_database");
    setWindowTitle(QStringLiteral("数据库"));
    auto* layout = new QVBoxLayout(this);
    buildTopPanel();
    buildButtonPanel();
    buildOpenDialog();
    layout->addWidget(pnl_top, 1);
    layout->addWidget(Panel2);
    applyMode();
    if (m_mode != DatabaseDialogMode::Add) fillFromRow();
    // Fixed size as designed, but never smaller than the texts need.
    setFixedSize(sizeHint().expandedTo(QSize(kClientWidth, kClientHeight)));
}

void TF_database::buildTopPanel() {
    pnl_top = makeChild<QWidget>(this, "pnl_top");
    auto* grid = new QGridLayout(pnl_top);
    grid->setColumnStretch(1, 1);
    auto addRow = [&](int row, const char* label, QLineEdit*& edit, const char* name) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), pnl_top), row, 0, Qt::AlignRight);
        edit = makeChild<QLineEdit>(pnl_top, name);
        grid->addWidget(edit, row, 1);
    };
    addRow(0, "服务器IP：", edt_server_ip, "edt_server_ip");
    addRow(1, "数据库名称：", edt_database_nm, "edt_database_nm");
    addRow(2, "数据库文件：", edt_database_path, "edt_database_path");
    addRow(3, "登陆用户：", edt_user_no, "edt_user_no");
    addRow(4, "登陆密码：", edt_password, "edt_password");
    edt_password->setEchoMode(QLineEdit::Password);
    edt_database_path->installEventFilter(this);
    ck_auto_login = makeChild<QCheckBox>(pnl_top, "ck_auto_login");
    ck_auto_login->setText(QStringLiteral("自动登陆"));
    ck_show_password = makeChild<QCheckBox>(pnl_top, "ck_show_password");
    ck_show_password->setText(QStringLiteral("显示密码"));
    auto* boxes = new QHBoxLayout();
    boxes->addWidget(ck_auto_login);
    boxes->addSpacing(24);
    boxes->addWidget(ck_show_password);
    boxes->addStretch(1);
    grid->addLayout(boxes, 5, 1);
    grid->setRowStretch(6, 1);
    connect(ck_show_password, &QCheckBox::toggled, this, &TF_database::ck_show_passwordClick);
}

void TF_database::buildButtonPanel() {
    Panel2 = makeChild<QWidget>(this, "Panel2");
    auto* row = new QHBoxLayout(Panel2);
    row->addStretch(1);
    btn_ok = makeChild<QPushButton>(Panel2, "btn_ok");
    btn_ok->setText(QStringLiteral("确定"));
    // Enter in any field confirms, as the dialog's only button.
    btn_ok->setDefault(true);
    row->addWidget(btn_ok);
    connect(btn_ok, &QPushButton::clicked, this, &TF_database::btn_okClick);
}

// Qt's own dialog rather than the desktop's, so that it looks the same everywhere and tests
// can answer it.
void TF_database::buildOpenDialog() {
    dlg_open = makeChild<QFileDialog>(this, "dlg_open");
    dlg_open->setOption(QFileDialog::DontUseNativeDialog);
    dlg_open->setFileMode(QFileDialog::ExistingFile);
    dlg_open->setNameFilters({QStringLiteral("firebird数据库 (*.fdb)"),
                              QStringLiteral("全部文件 (*)")});
}

void TF_database::applyMode() {
    pnl_top->setEnabled(m_mode != DatabaseDialogMode::Properties);
    edt_database_nm->setReadOnly(m_mode != DatabaseDialogMode::Add);
}

void TF_database::fillFromRow() {
    edt_server_ip->setText(toQString(rowText(m_dbc_m, kServerIp)));
    edt_database_nm->setText(toQString(rowText(m_dbc_m, kDatabaseNm)));
    edt_database_path->setText(toQString(rowText(m_dbc_m, kDatabasePath)));
    edt_user_no->setText(toQString(rowText(m_dbc_m, kUserNo)));
    ck_auto_login->setChecked(rowText(m_dbc_m, kAutoLogin) == "Y");
    // A password that no longer deciphers (the key file was lost) leaves the field empty for
    // the user to type it again.
    try {
        edt_password->setText(toQString(DecipherPassword(rowText(m_dbc_m, kPassword))));
    } catch (const PasswordStoreError& e) {
        showError(e.what());
    }
}

TF_database::Entry TF_database::enteredValues() const {
    return Entry{fromQString(edt_server_ip->text()),  fromQString(edt_database_nm->text()),
                 fromQString(edt_database_path->text()), fromQString(edt_user_no->text()),
                 fromQString(edt_password->text()),    ck_auto_login->isChecked()};
}

bool TF_database::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edt_database_path && event->type() == QEvent::MouseButtonDblClick)
        edt_database_pathDblClick();
    return QDialog::eventFilter(watched, event);
}

void TF_database::ck_show_passwordClick() {
    edt_password->setEchoMode(ck_show_password->isChecked() ? QLineEdit::Normal
                                                            : QLineEdit::Password);
}

void TF_database::edt_database_pathDblClick() {
    if (dlg_open->exec() != QDialog::Accepted || dlg_open->selectedFiles().isEmpty()) return;
    edt_database_path->setText(QFileInfo(dlg_open->selectedFiles().front()).absoluteFilePath());
}

void TF_database::btn_okClick() {
    if (m_mode == DatabaseDialogMode::Properties) {
        close();
        return;
    }
    const Entry entry = enteredValues();
    if (!nameIsAcceptable(entry)) return;
    // Answered No, the removal is dropped but the dialog still ends as saved.
    const bool removeRow = m_mode == DatabaseDialogMode::Remove && confirmRemoval();
    if (m_mode == DatabaseDialogMode::EditAndConnect && !connectDatabase(entry)) return;
    if (!saveEntry(entry, removeRow)) return;
    updateTree(entry, removeRow);
    accept();
}

// Leaves dbc_m on the row when it is found. A new name must differ from every registered
// one in more than letter case: both would need the same lower-case connection name.
bool TF_database::nameIsAcceptable(const Entry& entry) {
    if (m_mode == DatabaseDialogMode::Add) {
        if (toQString(entry.database_nm).trimmed().isEmpty()) {
            showError(kNameEmpty);
            return false;
        }
        if (m_dbc_m.locate(kDatabaseNm, fb::Value::text(entry.database_nm),
                           {.caseInsensitive = true})) {
            showError(kNameTaken);
            return false;
        }
        return true;
    }
    if (!m_dbc_m.locate(kDatabaseNm, fb::Value::text(entry.database_nm))) {
        showError(kNameMissing);
        return false;
    }
    return true;
}

bool TF_database::confirmRemoval() {
    return ShowMessageDialog(DialogType::Warning, QString::fromUtf8(kAskRemove),
                             {DialogButton::Yes, DialogButton::No}) == DialogButton::Yes;
}

// Only a database the tree has made a record for is connected; it is not entered in the
// interpreter's ConnectionList.
bool TF_database::connectDatabase(const Entry& entry) {
    Tdatabase_rec* rec = FindDatabaseRec(entry.database_nm);
    if (!rec) return true;
    std::string error;
    ConnectDbExpress(rec->connection, entry.server_ip,
                     databaseToOpen(entry.database_path, entry.database_nm), entry.user_no,
                     entry.password, error);
    if (error.empty()) return true;
    showError(error);
    return false;
}

// A save that fails takes back its own change, so that no later save of another row writes
// it, and the tree is only changed after the commit.
bool TF_database::saveEntry(const Entry& entry, bool removeRow) {
    int logged = 0;
    try {
        if (removeRow) {
            m_dbc_m.remove();
            ++logged;
        }
        if (m_mode != DatabaseDialogMode::Remove && writeRow(entry)) ++logged;
        fb::Connection& master = Dm_Data->ado_cnt_master;
        BeginWork(&master);
        fb::TransactionScope work(master);
        m_dbc_m.applyUpdates(master);
        CommitWork(&master);
        return true;
    } catch (const UserError& e) {
        m_dbc_m.cancel();
        for (; logged > 0; --logged) m_dbc_m.undoLastChange();
        showError(e.what());
        return false;
    }
}

// The stored password is kept when it already holds the typed one, so an unchanged row
// stays unchanged; a password stored in the clear is enciphered on its next save.
std::string TF_database::passwordToStore(const std::string& typed) const {
    if (m_mode != DatabaseDialogMode::Add) {
        const std::string stored = rowText(m_dbc_m, kPassword);
        try {
            if (IsEncipheredPassword(stored) && DecipherPassword(stored) == typed) return stored;
        } catch (const PasswordStoreError&) {
            // enciphered under a lost key: replaced below
        }
    }
    return EncipherPassword(typed);
}

// Whether the post logged a change: editing a row to the values it has logs nothing.
bool TF_database::writeRow(const Entry& entry) {
    const std::pair<const char*, fb::Value> values[] = {
        {kServerIp, fb::Value::text(entry.server_ip)},
        {kDatabaseNm, fb::Value::text(entry.database_nm)},
        {kDatabasePath, fb::Value::text(entry.database_path)},
        {kUserNo, fb::Value::text(entry.user_no)},
        {kPassword, fb::Value::text(passwordToStore(entry.password))},
        {kAutoLogin, fb::Value::text(entry.auto_login ? "Y" : "N")},
    };
    bool changed = m_mode == DatabaseDialogMode::Add;
    if (changed)
        m_dbc_m.append();
    else
        m_dbc_m.edit();
    for (const auto& [field, value] : values) {
        changed = changed || m_dbc_m.value(field) != value;
        m_dbc_m.setValue(field, value);
    }
    m_dbc_m.post();
    return changed;
}

void TF_database::updateTree(const Entry& entry, bool removeRow) {
    if (!m_databaseRoot) return;
    const QString name = toQString(entry.database_nm);
    if (m_mode == DatabaseDialogMode::Add) {
        new QTreeWidgetItem(m_databaseRoot, {name});
        return;
    }
    if (!removeRow) return;
    // The selected node is the one the caller positioned dbc_m from.
    QTreeWidgetItem* node = m_tree ? m_tree->currentItem() : nullptr;
    if (!node || node->parent() != m_databaseRoot || node->text(0) != name) {
        node = nullptr;
        for (int i = 0; i < m_databaseRoot->childCount() && !node; ++i)
            if (m_databaseRoot->child(i)->text(0) == name) node = m_databaseRoot->child(i);
    }
    delete node;
}

void TF_database::showError(const std::string& text) {
    ShowMessageDialog(DialogType::Error, toQString(text), {DialogButton::Yes});
}
