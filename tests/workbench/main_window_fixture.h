// A main window over a temporary master database: tests register rows first, then start the
// window and drive its tree, its registration dialogs and its editor tabs as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>

#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/dm_data.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/registry.h"
#include "platform/fb/query.h"
#include "recording_dialogs.h"
#include "support/scoped_key_folder.h"
#include "support/temp_database.h"
#include "workbench/f_database.h"
#include "workbench/f_main.h"
#include "workbench/object_grid.h"
#include "workbench/object_tree.h"

namespace testing_support {

// As sql/fb_master.sql makes it.
inline constexpr const char* kMasterTableDdl =
    "create table databases (server_ip varchar(255), database_nm varchar(255) not null, "
    "database_path varchar(255), user_no varchar(30), password varchar(255), "
    "auto_login char(1))";

class MainWindowFixture : public ::testing::Test {
protected:
    ScopedKeyFolder keys;
    RecordingDialogs dialogs;
    TempDatabase master{kMasterTableDdl};
    std::unique_ptr<TF_main> window;
    bool m_interpreterStarted = false;

    void TearDown() override {
        window.reset();
        if (m_interpreterStarted) {
            EXPECT_EQ(EndInterpreter(), "");
        }
        FreeDatabaseRecs();
        FreeDataModule();
        ConnectionList.clear();
    }

    void registerDatabase(const std::string& server, const std::string& name,
                          const std::string& path, const std::string& storedPassword,
                          const std::string& autoLogin) {
        fb::Query insert(&master.connection(),
                         "insert into databases values (:s, :n, :p, 'SYSDBA', :w, :a)");
        insert.params().byName("s").setValue(fb::Value::text(server));
        insert.params().byName("n").setValue(fb::Value::text(name));
        insert.params().byName("p").setValue(fb::Value::text(path));
        insert.params().byName("w").setValue(fb::Value::text(storedPassword));
        insert.params().byName("a").setValue(fb::Value::text(autoLogin));
        insert.execute();
    }

    // The interpreter runs and the window is connected to the database file registered as
    // "target"; the interpreter ends with the test, after the window.
    void startOnTarget(const std::string& file) {
        StartInterpreter();
        m_interpreterStarted = true;
        registerDatabase("", "target", file, "", "Y");
        startWindow();
        doubleClick(databaseNode("target"));
        ASSERT_TRUE(FindDatabaseRec("target")->connection.connected());
    }

    // The window reads the registered rows when it is first shown.
    void startWindow() {
        std::string error;
        ConnectDbExpress(CreateDataModule().ado_cnt_master, "", master.file(), "sysdba", "", error);
        ASSERT_EQ(error, "");
        window = std::make_unique<TF_main>();
        window->show();
    }

    template <typename T>
    T* child(const char* name) {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTreeWidget* tree() { return child<QTreeWidget>("tv_left"); }

    QTreeWidgetItem* databaseNode(const QString& name) {
        QTreeWidgetItem* root = window->objectTree().databaseRoot();
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == name) return root->child(i);
        ADD_FAILURE() << "no node " << name.toStdString();
        return nullptr;
    }
    QTreeWidgetItem* categoryNode(const QString& database, const QString& caption) {
        QTreeWidgetItem* node = databaseNode(database);
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->text(0) == caption) return node->child(i);
        ADD_FAILURE() << "no category " << caption.toStdString();
        return nullptr;
    }
    static QStringList childTexts(const QTreeWidgetItem* node) {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
        return texts;
    }
    QStringList databaseBoxTexts() {
        QStringList texts;
        auto* box = child<QComboBox>("cmb_database");
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        return texts;
    }

    void doubleClick(QTreeWidgetItem* node) {
        tree()->setCurrentItem(node);
        window->objectTree().tv_leftDblClick();
    }
    void click(QTreeWidgetItem* node) {
        tree()->setCurrentItem(node);
        window->objectTree().tv_leftClick();
    }
    // The popup item of the selected node, as the user picks it.
    void popupItem(QTreeWidgetItem* node, const char* name) {
        tree()->setCurrentItem(node);
        window->objectTree().p_databasePopup();
        QAction* item = window->objectTree().popupMenu()->findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name;
        item->trigger();
    }

    // Acts on the registration dialog the next command opens modally; a dialog still open
    // afterwards is closed, as the user closes it. The flag turns true once a dialog came up.
    std::shared_ptr<bool> answerRegistrationDialog(std::function<void(TF_database&)> act) {
        auto shown = std::make_shared<bool>(false);
        QTimer::singleShot(0, [shown, act = std::move(act)] {
            auto* dialog = qobject_cast<TF_database*>(QApplication::activeModalWidget());
            if (!dialog) return;
            *shown = true;
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        return shown;
    }

    QStringList gridNames() {
        QStringList names;
        auto* grid = child<ObjectGrid>("cxGrid1");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            names << grid->model()->index(row, 0).data().toString().trimmed();
        return names;
    }
    std::vector<QString> messageTexts() const {
        std::vector<QString> texts;
        for (const DialogRequest& r : dialogs.messages) texts.push_back(r.text);
        return texts;
    }
};

}  // namespace testing_support
