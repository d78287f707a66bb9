// The registration dialog against a real master database: fields per mode, name checks,
// saving, failed saves, connecting, and the enciphered password.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "foundation/password_store.h"
#include "interpreter/registry.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "recording_dialogs.h"
#include "support/scoped_key_folder.h"
#include "support/temp_database.h"
#include "workbench/f_database.h"
#include "workbench/qt_text.h"

namespace {

using testing_support::ScopedKeyFolder;
using testing_support::TempDatabase;

// As sql/fb_master.sql makes it.
constexpr const char* kMasterDdl =
    "create table databases (server_ip varchar(255), database_nm varchar(255) not null, "
    "database_path varchar(255), user_no varchar(30), password varchar(255), "
    "auto_login char(1))";

// The dialog's message texts, compared after QString::fromUtf8. The first three arrive as errors
// with a single Yes button; the last is a warning that offers Yes and No.
constexpr const char* kNameMissing = "该数据库名称不存在!";
constexpr const char* kNameTaken = "该数据库名称已存在!";
constexpr const char* kNameEmpty = "数据库名称不能为空!";
constexpr const char* kAskRemove = "是否移除该数据库?";

// One databases row in column order. The defaulted == lets EXPECT_EQ compare whole rows, and the
// operator<< below lets gtest print a row when a comparison fails.
struct MasterRow {
    std::string server_ip, database_nm, database_path, user_no, password, auto_login;
    bool operator==(const MasterRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MasterRow& r) {
    return out << "{" << r.server_ip << "|" << r.database_nm << "|" << r.database_path << "|"
               << r.user_no << "|" << r.password << "|" << r.auto_login << "}";
}

// The fields of the dialog, by their component names.
struct Fields {
    QLineEdit* server_ip;
    QLineEdit* database_nm;
    QLineEdit* database_path;
    QLineEdit* user_no;
    QLineEdit* password;
    QCheckBox* auto_login;
    QCheckBox* show_password;
    QWidget* top;
    QPushButton* ok;

    explicit Fields(TF_database& d)
        : server_ip(d.findChild<QLineEdit*>("edt_server_ip")),
          database_nm(d.findChild<QLineEdit*>("edt_database_nm")),
          database_path(d.findChild<QLineEdit*>("edt_database_path")),
          user_no(d.findChild<QLineEdit*>("edt_user_no")),
          password(d.findChild<QLineEdit*>("edt_password")),
          auto_login(d.findChild<QCheckBox*>("ck_auto_login")),
          show_password(d.findChild<QCheckBox*>("ck_show_password")),
          top(d.findChild<QWidget*>("pnl_top")), ok(d.findChild<QPushButton*>("btn_ok")) {}

    // Only the exact text "Y" checks auto_login; "N", an empty text or anything else leaves it
    // unchecked.
    void fill(const MasterRow& row) {
        server_ip->setText(toQString(row.server_ip));
        database_nm->setText(toQString(row.database_nm));
        database_path->setText(toQString(row.database_path));
        user_no->setText(toQString(row.user_no));
        password->setText(toQString(row.password));
        auto_login->setChecked(row.auto_login == "Y");
    }
    // The check box always maps back to "Y" or "N", so the shown row never carries any other
    // auto_login value.
    MasterRow shown() const {
        return {fromQString(server_ip->text()), fromQString(database_nm->text()),
                fromQString(database_path->text()), fromQString(user_no->text()),
                fromQString(password->text()), auto_login->isChecked() ? "Y" : "N"};
    }
};

class FDatabaseTest : public ::testing::Test {
protected:
    // Constructed before SetUp runs, so the EncipherPassword call for Alpha's row already uses
    // this folder and creates the key file that FirstSaveMakesAKeyOnlyItsOwnerReads expects to
    // find.
    ScopedKeyFolder keys;
    RecordingDialogs dialogs;
    TempDatabase master{kMasterDdl};
    std::unique_ptr<fb::Query> dbs_m;
    std::unique_ptr<dataset::Provider> prd_M;
    dataset::DataSet dbc_m;
    QTreeWidget tree;
    QTreeWidgetItem* databaseRoot = nullptr;
    // Declared last, so it is destroyed first; TearDown also resets it explicitly before dbc_m is
    // closed, because the dialog holds references to dbc_m, the tree and its root item.
    std::unique_ptr<TF_database> dialog;

    void SetUp() override {
        // db1 keeps a clear password and Alpha an enciphered one. Later tests depend on both
        // forms: editing db1 enciphers its clear password, and re-saving Alpha must not rewrite
        // its stored text.
        insertRow({"", "db1", "/data/db1.fdb", "sysdba", "masterkey", "Y"});  // stored clear
        insertRow({"srv", "Alpha", "", "alpha_user", EncipherPassword("a-secret"), "N"});
        // CreateDataModule makes Dm_Data, which openMasterDataset reads. Its master connection
        // must be open on the temporary file before the dataset is created on it.
        TDm_Data& dm = CreateDataModule();
        std::string error;
        ConnectDbExpress(dm.ado_cnt_master, "", master.file(), "sysdba", "masterkey", error);
        ASSERT_EQ(error, "");
        openMasterDataset();
        // The tree gets one child per dataset row, in dataset order. treeNames compares against
        // this order, and a node added later is expected at the end.
        databaseRoot = new QTreeWidgetItem(&tree, {QStringLiteral("数据库")});
        for (dbc_m.first(); !dbc_m.eof(); dbc_m.next())
            new QTreeWidgetItem(databaseRoot, {toQString(dbc_m.value("DATABASE_NM").toText())});
    }

    // The dialog is dropped before the dataset it uses, and the dataset is closed before the data
    // module frees the connection it reads through. FreeDatabaseRecs and ConnectionList.clear drop
    // whatever records the connect tests created.
    void TearDown() override {
        dialog.reset();
        dbc_m.close();
        FreeDatabaseRecs();
        ConnectionList.clear();
        FreeDataModule();
    }

    // As the main window keeps it: rows are found by their name alone.
    void openMasterDataset() {
        // The dataset runs on the dialog's connection, Dm_Data->ado_cnt_master. The helper
        // functions read through master.connection() instead, so they only see what the dialog's
        // saves have actually written.
        dbs_m = std::make_unique<fb::Query>(&Dm_Data->ado_cnt_master, "select * from databases");
        prd_M = std::make_unique<dataset::Provider>("prd_M", dbs_m.get());
        dbc_m.setProvider(prd_M.get());
        dbc_m.open();
        // WhereKeyOnly, together with flagging DATABASE_NM as the key, makes updates and deletes
        // find a row by its name alone. EditingWorksWhenRowsAreMatchedByEveryColumn undoes both
        // settings.
        dbc_m.setUpdateMode(dataset::UpdateMode::WhereKeyOnly);
        dbc_m.fieldFlags(dbc_m.requireField("DATABASE_NM")).inKey = true;
    }

    void insertRow(const MasterRow& row) {
        fb::Query insert(&master.connection(),
                         "insert into databases values (:ip, :nm, :path, :usr, :pwd, :auto)");
        const std::string values[] = {row.server_ip, row.database_nm, row.database_path,
                                      row.user_no,   row.password,    row.auto_login};
        // Parameters are set by position, 0 to 5, which must match both the order of the values
        // array and the column order of the databases table.
        for (int i = 0; i < 6; ++i) insert.params()[i].setValue(fb::Value::text(values[i]));
        insert.execute();
    }

    std::vector<MasterRow> masterRows() {
        fb::Connection& c = master.connection();
        fb::ResultSet rows =
            fb::Query(&c, "select * from databases order by database_nm").open();
        std::vector<MasterRow> result;
        for (const fb::Row& r : rows.rows)
            result.push_back({r[0].toText(), r[1].toText(), r[2].toText(), r[3].toText(),
                              r[4].toText(), r[5].toText()});
        return result;
    }

    // Search is linear and the name must match exactly, including letter case. It returns nullopt
    // when no row matches; callers that write masterRow(...)-> assume the row exists.
    std::optional<MasterRow> masterRow(const std::string& name) {
        for (const MasterRow& row : masterRows())
            if (row.database_nm == name) return row;
        return std::nullopt;
    }

    QStringList treeNames() const {
        QStringList names;
        for (int i = 0; i < databaseRoot->childCount(); ++i)
            names << databaseRoot->child(i)->text(0);
        return names;
    }

    // Positions dbc_m and the tree's selection as the tree does before opening the dialog.
    Fields open(int mode, const std::string& name = {}) {
        // Only mode 1, adding, opens without a row. Every other mode moves dbc_m to the named row,
        // failing the test if locate cannot find it, and selects the tree node with exactly that
        // text.
        if (mode != 1) {
            EXPECT_TRUE(dbc_m.locate("DATABASE_NM", fb::Value::text(name))) << name;
            for (int i = 0; i < databaseRoot->childCount(); ++i)
                if (databaseRoot->child(i)->text(0) == toQString(name))
                    tree.setCurrentItem(databaseRoot->child(i));
        }
        // A new dialog replaces any earlier one, destroying it. It is shown so that isVisible
        // checks and simulated clicks reach live widgets.
        dialog = std::make_unique<TF_database>(nullptr, mode, databaseRoot, dbc_m, &tree);
        dialog->show();
        return Fields(*dialog);
    }

    // Returns true only when the dialog ended as accepted. A refusal that keeps it open, or a
    // close without acceptance, both return false.
    bool clickOk(const Fields& fields) {
        QTest::mouseClick(fields.ok, Qt::LeftButton);
        return dialog->result() == QDialog::Accepted;
    }

    std::vector<QString> shownTexts() const {
        std::vector<QString> texts;
        for (const DialogRequest& r : dialogs.messages) texts.push_back(r.text);
        return texts;
    }
};

// Mode 4 is the only case with a disabled panel, and mode 1 the only one with an editable name and
// empty fields. Alpha's password shows deciphered as a-secret while db1's shows exactly as stored.
TEST_F(FDatabaseTest, EachModeFillsTheFieldsAndLocksWhatItMust) {
    struct Case {
        int mode;
        const char* row;
        bool panelEnabled;
        bool nameReadOnly;
        MasterRow shown;
    };
    const MasterRow db1{"", "db1", "/data/db1.fdb", "sysdba", "masterkey", "Y"};
    const MasterRow alpha{"srv", "Alpha", "", "alpha_user", "a-secret", "N"};
    const Case cases[] = {
        {0, "db1", true, true, db1},
        {1, "", true, false, {"", "", "", "", "", "N"}},
        {2, "Alpha", true, true, alpha},
        {3, "db1", true, true, db1},
        {4, "Alpha", false, true, alpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Fields fields = open(c.mode, c.row);
        EXPECT_EQ(dialog->objectName(), "F_database");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("数据库"));
        EXPECT_EQ(fields.top->isEnabled(), c.panelEnabled);
        EXPECT_EQ(fields.database_nm->isReadOnly(), c.nameReadOnly);
        EXPECT_FALSE(fields.server_ip->isReadOnly());
        EXPECT_EQ(fields.shown(), c.shown);
        EXPECT_EQ(fields.password->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(fields.show_password->isChecked());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FDatabaseTest, NamesAreCheckedBeforeAnythingChanges) {
    struct Case {
        int mode;
        const char* row;    // the row the dialog opens on
        const char* typed;  // the name field's text when OK is clicked
        const char* message;
    };
    // When adding, the taken check ignores letter case, so DB1 and alpha clash with db1 and Alpha.
    // When editing or removing, a name cased differently from the open row counts as missing. A
    // name of blanks only counts as empty.
    const Case cases[] = {
        {1, "", "", kNameEmpty},
        {1, "", "   ", kNameEmpty},
        {1, "", "db1", kNameTaken},
        {1, "", "DB1", kNameTaken},
        {1, "", "alpha", kNameTaken},
        {2, "db1", "DB1", kNameMissing},
        {3, "db1", "missing", kNameMissing},
        {0, "Alpha", "alpha", kNameMissing},
    };
    const std::vector<MasterRow> rowsBefore = masterRows();
    const QStringList nodesBefore = treeNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.typed);
        dialogs.messages.clear();
        Fields fields = open(c.mode, c.row);
        // setText changes even a read-only field, so these cases reach the name check with a name
        // that differs from the row's.
        fields.database_nm->setText(QString::fromUtf8(c.typed));  // read-only stops typing only
        EXPECT_FALSE(clickOk(fields));
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.messages[0].buttons, std::vector<DialogButton>{DialogButton::Yes});
        // No pending change and a dataset still in Browse show that the name check ran before any
        // insert, edit or delete began.
        EXPECT_EQ(dbc_m.changeCount(), 0);
        EXPECT_EQ(dbc_m.state(), dataset::State::Browse);
    }
    EXPECT_EQ(masterRows(), rowsBefore);
    EXPECT_EQ(treeNames(), nodesBefore);
}

TEST_F(FDatabaseTest, AddingStoresTheRowWithAnEncipheredPasswordAndAddsItsNode) {
    Fields fields = open(1);
    // The path has blanks at both ends, and the password contains a blank and characters outside
    // ASCII. All of it must be stored exactly as typed, except that the password is enciphered.
    const MasterRow typed{"10.0.0.5", "Sales", " /data/sales.fdb ", "clerk", "s3cret 密码", "Y"};
    fields.fill(typed);
    EXPECT_TRUE(clickOk(fields));
    EXPECT_TRUE(dialogs.messages.empty()) << shownTexts().front().toStdString();

    std::optional<MasterRow> stored = masterRow("Sales");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->password.starts_with("enc1:")) << stored->password;
    EXPECT_EQ(stored->password.find("s3cret"), std::string::npos);
    EXPECT_EQ(DecipherPassword(stored->password), typed.password);
    MasterRow expected = typed;
    // The ciphertext cannot be predicted here, so the stored value is copied into the expected row
    // and every other column must match as typed.
    expected.password = stored->password;
    EXPECT_EQ(*stored, expected) << "texts are stored as typed, blanks included";

    EXPECT_EQ(treeNames(), (QStringList{"db1", "Alpha", "Sales"}));
    // A change count of zero after a successful save means the change was written to the database,
    // not left pending in dbc_m.
    EXPECT_EQ(dbc_m.changeCount(), 0);
    EXPECT_EQ(masterRows().size(), 3u);
}

TEST_F(FDatabaseTest, EditingSavesTheFieldsAndEnciphersALegacyPassword) {
    Fields fields = open(2, "db1");
    fields.database_path->setText("/data/other.fdb");
    fields.auto_login->setChecked(false);
    EXPECT_TRUE(clickOk(fields));
    EXPECT_TRUE(dialogs.messages.empty());

    std::optional<MasterRow> stored = masterRow("db1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->database_path, "/data/other.fdb");
    EXPECT_EQ(stored->auto_login, "N");
    // db1 was stored in the clear by SetUp. Saving it through the dialog enciphers the password
    // even though the password field was never touched.
    EXPECT_TRUE(IsEncipheredPassword(stored->password)) << stored->password;
    EXPECT_EQ(DecipherPassword(stored->password), "masterkey");
    EXPECT_EQ(masterRow("Alpha")->user_no, "alpha_user");
    EXPECT_EQ(treeNames(), (QStringList{"db1", "Alpha"}));
}

// A master dataset left at its defaults finds rows by every column; saving works the same.
TEST_F(FDatabaseTest, EditingWorksWhenRowsAreMatchedByEveryColumn) {
    // Together with resetFieldFlags, this removes the name key, so the update must match Alpha by
    // every column, including its empty path and enciphered password. db1's server_ip stays empty
    // afterwards.
    dbc_m.setUpdateMode(dataset::UpdateMode::WhereAll);
    dbc_m.resetFieldFlags();
    Fields fields = open(2, "Alpha");
    fields.server_ip->setText("other-host");
    EXPECT_TRUE(clickOk(fields));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(masterRow("Alpha")->server_ip, "other-host");
    EXPECT_EQ(masterRow("db1")->server_ip, "");
}

TEST_F(FDatabaseTest, AnUnchangedEncipheredPasswordIsNotWrittenAgain) {
    const std::string before = masterRow("Alpha")->password;
    Fields fields = open(2, "Alpha");
    fields.user_no->setText("new_user");
    EXPECT_TRUE(clickOk(fields));
    // Saving without touching the password leaves the stored ciphertext identical byte for byte.
    // Only a changed password, as in the second half, writes a new value.
    EXPECT_EQ(masterRow("Alpha")->password, before);
    EXPECT_EQ(masterRow("Alpha")->user_no, "new_user");

    // open() creates a fresh dialog, destroying the one just accepted, and returns new field
    // pointers.
    fields = open(2, "Alpha");
    fields.password->setText("changed");
    EXPECT_TRUE(clickOk(fields));
    const std::string after = masterRow("Alpha")->password;
    EXPECT_NE(after, before);
    EXPECT_EQ(DecipherPassword(after), "changed");
}

TEST_F(FDatabaseTest, RemovingAsksFirst) {
    struct Case {
        DialogButton answer;
        bool rowRemains;
    };
    const Case cases[] = {{DialogButton::No, true}, {DialogButton::Yes, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowRemains);
        dialogs.messages.clear();
        // The queued answer replies to the next Yes/No question that the recording dialogs
        // receive.
        dialogs.buttonAnswers = {c.answer};
        Fields fields = open(0, "db1");
        // Answering No keeps db1 and its node, answering Yes removes both, and in either case the
        // dialog ends accepted with nothing left pending.
        EXPECT_TRUE(clickOk(fields)) << "both answers end the dialog as saved";
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].type, DialogType::Warning);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(kAskRemove));
        EXPECT_EQ(dialogs.messages[0].buttons,
                  (std::vector<DialogButton>{DialogButton::Yes, DialogButton::No}));
        EXPECT_EQ(masterRow("db1").has_value(), c.rowRemains);
        EXPECT_EQ(treeNames().contains("db1"), c.rowRemains);
        EXPECT_TRUE(treeNames().contains("Alpha"));
        EXPECT_EQ(dbc_m.changeCount(), 0);
    }
}

TEST_F(FDatabaseTest, EnterInAFieldConfirms) {
    Fields fields = open(2, "Alpha");
    fields.user_no->setText("typed_user");
    // Return in any line edit takes the same path as OK: the dialog is accepted and the new
    // user_no is saved.
    QTest::keyClick(fields.user_no, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(masterRow("Alpha")->user_no, "typed_user");
}

TEST_F(FDatabaseTest, PropertiesCloseWithoutSaving) {
    // In mode 4, OK closes the dialog without accepting it; the text typed into the field is
    // discarded and nothing is recorded.
    Fields fields = open(4, "Alpha");
    fields.user_no->setText("ignored");
    EXPECT_FALSE(clickOk(fields));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(masterRow("Alpha")->user_no, "alpha_user");
    EXPECT_EQ(dbc_m.changeCount(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Each case makes the save fail in its own way; afterwards nothing may stay pending, the tree
// must be as before, and a later save of another registration must not carry the failure.
TEST_F(FDatabaseTest, FailedSaveLeavesNoPendingChangeAndNoNode) {
    struct Case {
        const char* what;
        int mode;
        const char* row;
        std::function<void(Fields&)> prepare;
        // An empty prefix makes startsWith always true, so in those cases only the presence of a
        // non-empty error text is checked.
        const char* messageStart;  // empty: the engine's text, only checked to be there
    };
    // 300 characters exceed the varchar(255) columns, so the engine itself refuses the insert or
    // the update.
    const std::string tooLong(300, 'n');
    const Case cases[] = {
        {"new name too long", 1, "",
         [&](Fields& f) { f.fill({"", tooLong, "", "", "", "N"}); }, ""},
        {"edited path too long", 2, "Alpha",
         [&](Fields& f) { f.database_path->setText(toQString(tooLong)); }, ""},
        {"removed row already gone", 0, "db1",
         [this](Fields&) {
             // The row is deleted through the test's own connection. dbc_m still holds db1, so the
             // dialog's delete finds no row.
             master.connection().executeDirect("delete from databases where database_nm = 'db1'");
         },
         "Record not found"},
        {"master busy", 1, "",
         [](Fields& f) {
             f.fill({"", "Busy", "", "", "pw", "N"});
             // An open transaction on the dialog's connection makes it refuse with its busy
             // message. The rollback after the click clears it, so later cases and the final save
             // start on an idle connection.
             Dm_Data->ado_cnt_master.startTransaction();
         },
         "请等待，系统正在事务处理之中..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        const QStringList nodesBefore = treeNames();
        Fields fields = open(c.mode, c.row);
        c.prepare(fields);
        const MasterRow shownBefore = fields.shown();
        EXPECT_FALSE(clickOk(fields));
        if (Dm_Data->ado_cnt_master.inTransaction()) Dm_Data->ado_cnt_master.rollback();

        ASSERT_FALSE(dialogs.messages.empty());
        const DialogRequest& error = dialogs.messages.back();
        EXPECT_EQ(error.type, DialogType::Error);
        EXPECT_FALSE(error.text.isEmpty());
        EXPECT_TRUE(error.text.startsWith(QString::fromUtf8(c.messageStart)))
            << error.text.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        // The fields keep what the user entered, so a second OK click retries the same input.
        EXPECT_EQ(fields.shown(), shownBefore) << "the user's input stays for another try";
        EXPECT_EQ(dbc_m.changeCount(), 0);
        EXPECT_EQ(dbc_m.state(), dataset::State::Browse);
        EXPECT_EQ(treeNames(), nodesBefore);
    }
    // Alpha's path in dbc_m is still empty, so the refused 300-character path was dropped from the
    // dataset, not only kept out of the database.
    EXPECT_TRUE(dbc_m.locate("DATABASE_NM", fb::Value::text("Alpha")));
    EXPECT_EQ(dbc_m.value("DATABASE_PATH").toText(), "");

    dialogs.messages.clear();
    // This save must succeed after all the failures. Afterwards db1 is gone, removed by the third
    // case, while Busy and the over-long name were never stored.
    Fields fields = open(1);
    fields.fill({"", "Later", "", "", "", "N"});
    EXPECT_TRUE(clickOk(fields));
    EXPECT_TRUE(dialogs.messages.empty());
    std::vector<std::string> names;
    for (const MasterRow& row : masterRows()) names.push_back(row.database_nm);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Later"}));
    EXPECT_EQ(masterRow("Alpha")->database_path, "");
}

TEST_F(FDatabaseTest, ShowPasswordTogglesTheEchoOnly) {
    Fields fields = open(2, "Alpha");
    const QLineEdit::EchoMode expected[] = {QLineEdit::Normal, QLineEdit::Password,
                                            QLineEdit::Normal};
    // Three clicks go Normal, Password, Normal. The deciphered text a-secret stays unchanged
    // throughout, and no change is recorded.
    for (QLineEdit::EchoMode mode : expected) {
        QTest::mouseClick(fields.show_password, Qt::LeftButton);
        EXPECT_EQ(fields.password->echoMode(), mode);
        EXPECT_EQ(fields.password->text(), QStringLiteral("a-secret"));
    }
    EXPECT_EQ(dbc_m.changeCount(), 0);
}

TEST_F(FDatabaseTest, DoubleClickOnThePathChoosesAFile) {
    Fields fields = open(2, "Alpha");
    // The double-click does not return until the file dialog closes, so this timer fires inside
    // that nested event loop. It finds the file dialog by the name dlg_open and accepts it with
    // the master file chosen. An ASSERT inside the lambda only leaves the lambda.
    QTimer::singleShot(0, [&] {
        auto* files = dialog->findChild<QFileDialog*>("dlg_open");
        ASSERT_NE(files, nullptr);
        EXPECT_TRUE(files->isVisible());
        files->selectFile(toQString(master.file()));
        QMetaObject::invokeMethod(files, "accept");
    });
    QTest::mouseDClick(fields.database_path, Qt::LeftButton);
    EXPECT_EQ(fields.database_path->text(), toQString(master.file()));
}

// Mode 3 opens the trimmed path, or the name when there is no path, on the row's server.
TEST_F(FDatabaseTest, ConnectingOpensThePathOrTheName) {
    TempDatabase target;
    struct Case {
        const char* what;
        std::string name;
        std::string path;
        std::string opened;  // "" when the connect must fail
    };
    // A blank-padded path is opened trimmed, and an empty path falls back to the name, which in
    // that case is the file path itself. A missing file fails, and the error text must mention it.
    const Case cases[] = {
        {"path with blanks", "target", "  " + target.file() + " ", target.file()},
        {"no path: the name", target.file(), "", target.file()},
        {"file that does not exist", "gone", target.file() + ".missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        // dbc_m is refreshed so it sees the new row before open() locates it. GetDatabaseRec
        // supplies the record whose connection is checked after OK.
        insertRow({"", c.name, c.path, "sysdba", EncipherPassword("masterkey"), "N"});
        dbc_m.refresh();
        Tdatabase_rec& rec = GetDatabaseRec(c.name, 0);
        Fields fields = open(3, c.name);
        // The stored password was enciphered, yet the field shows it deciphered, and it is that
        // text that the connect uses.
        EXPECT_EQ(fields.password->text(), QStringLiteral("masterkey"));
        const bool accepted = clickOk(fields);
        EXPECT_EQ(accepted, !c.opened.empty());
        EXPECT_EQ(rec.connection.connected(), !c.opened.empty());
        if (!c.opened.empty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(rec.connection.param("Database"), c.opened);
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            const QString text = dialogs.messages[0].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("连接错误:"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(".missing"))) << text.toStdString();
            EXPECT_EQ(dbc_m.state(), dataset::State::Browse);
            EXPECT_EQ(dbc_m.changeCount(), 0);
        }
        EXPECT_EQ(ConnectionList.find(c.name), nullptr) << "the dialog does not enter it";
        // Disconnecting leaves no open connection behind for the next case or for TearDown.
        rec.connection.disconnect();
    }
}

TEST_F(FDatabaseTest, ConnectingWithoutARegistryRecordOnlySaves) {
    Fields fields = open(3, "db1");
    fields.user_no->setText("someone");
    EXPECT_TRUE(clickOk(fields));
    // Without an existing registry record for the name, mode 3 saves the row and connects nothing,
    // and no record is created.
    EXPECT_EQ(FindDatabaseRec("db1"), nullptr);
    EXPECT_EQ(masterRow("db1")->user_no, "someone");
}

TEST_F(FDatabaseTest, ConnectingWithAWrongPasswordShowsTheServersRefusal) {
    if (!testing_support::serverAvailable()) GTEST_SKIP() << "no test server";
    TempDatabase remote({}, TempDatabase::Location::Server);
    const std::string host = testing_support::testServer();
    insertRow({host, "remote", remote.file(), "SYSDBA", EncipherPassword("wrong"), "N"});
    dbc_m.refresh();
    Tdatabase_rec& rec = GetDatabaseRec("remote", 0);
    Fields fields = open(3, "remote");
    EXPECT_FALSE(clickOk(fields));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("连接错误:")));
    EXPECT_FALSE(rec.connection.connected());

    // The dialog stays open after the refusal. A second OK click with the right password connects
    // and stores that password enciphered.
    dialogs.messages.clear();
    fields.password->setText(toQString(remote.password()));
    EXPECT_TRUE(clickOk(fields));
    EXPECT_TRUE(rec.connection.connected());
    EXPECT_EQ(DecipherPassword(masterRow("remote")->password), remote.password());
    rec.connection.disconnect();
}

TEST_F(FDatabaseTest, FirstSaveMakesAKeyOnlyItsOwnerReads) {
    EXPECT_TRUE(std::filesystem::exists(keys.keyFile())) << "made by the fixture's row";
    // Removing the key file made for Alpha's row in SetUp forces the next save to create a new
    // one.
    std::filesystem::remove(keys.keyFile());
    Fields fields = open(1);
    fields.fill({"", "Fresh", "", "", "pw", "N"});
    EXPECT_TRUE(clickOk(fields));
    ASSERT_TRUE(std::filesystem::exists(keys.keyFile()));
    // The new key's permissions must be exactly owner read and owner write, with nothing for group
    // or others.
    EXPECT_EQ(std::filesystem::status(keys.keyFile()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(DecipherPassword(masterRow("Fresh")->password), "pw");
}

// Every text is shown whole inside the fixed window. With VELMORA_SCREENSHOT_DIR set
// (bench/screenshots.sh), the window is also saved there as f_database.png.
TEST_F(FDatabaseTest, TextsFitTheWindow) {
    open(2, "db1");
    // Activating the layout and processing pending events settles each child's final geometry
    // before any size is compared.
    dialog->layout()->activate();
    QApplication::processEvents();
    EXPECT_GE(dialog->width(), 610);
    EXPECT_GE(dialog->height(), 327);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "a fixed-size dialog";
    int texts = 0;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(child) && !qobject_cast<QAbstractButton*>(child) &&
            !qobject_cast<QLineEdit*>(child))
            continue;
        // Widgets whose window is not the dialog, such as those inside a file dialog it owns, are
        // not counted.
        if (child->window() != dialog.get()) continue;  // the file dialog's own widgets
        SCOPED_TRACE(child->objectName().toStdString());
        ++texts;
        EXPECT_TRUE(child->isVisible());
        // A width of at least the size hint keeps the text from being clipped. Height is checked
        // against the minimum size hint instead.
        EXPECT_GE(child->width(), child->sizeHint().width());
        EXPECT_GE(child->height(), child->minimumSizeHint().height());
        const QRect placed(child->mapTo(dialog.get(), QPoint(0, 0)), child->size());
        EXPECT_TRUE(dialog->rect().contains(placed));
    }
    // An added or removed label, field, check box or button changes this count of thirteen.
    EXPECT_EQ(texts, 5 + 5 + 2 + 1);  // labels, fields, check boxes, OK
    const QPixmap shot = dialog->grab();
    EXPECT_EQ(shot.size(), dialog->size());
    const QByteArray folder = qgetenv("VELMORA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath("f_database.png")));
    }
}

}  // namespace
