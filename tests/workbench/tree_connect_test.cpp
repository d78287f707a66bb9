// Connecting registered databases from the tree as the user does: server registrations, by
// automatic login and through the registration dialog, and the refusals of bad registrations,
// each shown once with the engine's own words and curable afterwards.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "foundation/password_store.h"
#include "main_window_fixture.h"
#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/rtl/ascii_case.h"
#include "workbench/qt_text.h"

namespace {

using testing_support::MainWindowFixture;
using testing_support::TempDatabase;

constexpr const char* kFixtureDdl =
    "create table customers (id integer not null primary key, name varchar(40));"
    "create table orders (id integer not null primary key, customer_id integer "
    "references customers(id))";

// What a connected database without p_object lists, in order.
const QStringList kCategoriesWithoutPrograms{"表",   "视图", "过程",   "函数", "索引",
                                             "约束", "验证", "触发器", "异常", "序列"};

// A TCP port on 127.0.0.1 that refuses connections for as long as this object lives: bound,
// so no one else can take it, but never listening.
class ClosedPort {
public:
    ClosedPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no port to close";
        m_port = ntohs(address.sin_port);
    }
    ~ClosedPort() {
        if (m_socket >= 0) ::close(m_socket);
    }
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    std::string server() const { return "127.0.0.1/" + std::to_string(m_port); }

private:
    int m_socket;
    int m_port = 0;
};

// The engine's refusal of a database, asked on a connection of the test's own.
std::string engineRefusal(const std::string& server, const std::string& path,
                          const std::string& password) {
    fb::Connection probe;
    probe.setParam("Database", server.empty() ? path : server + ":" + path);
    probe.setParam("User_Name", "SYSDBA");
    probe.setParam("Password", password);
    try {
        probe.connect();
    } catch (const fb::Error& e) {
        return e.what();
    }
    ADD_FAILURE() << "the engine opened " << path;
    return {};
}

class TreeConnectTest : public MainWindowFixture {
protected:
    void expectConnected(const QString& name, const std::string& opened) {
        Tdatabase_rec* rec = FindDatabaseRec(fromQString(name));
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->connection.connected());
        EXPECT_EQ(rec->connection.param("Database"), opened);
        EXPECT_EQ(childTexts(databaseNode(name)), kCategoriesWithoutPrograms);
        EXPECT_TRUE(databaseBoxTexts().contains(name));
        EXPECT_EQ(window->objectTree().currentDatabase(), rec);
    }
    void expectNotConnected(const QString& name) {
        EXPECT_EQ(databaseNode(name)->childCount(), 0);
        EXPECT_FALSE(databaseBoxTexts().contains(name));
        EXPECT_EQ(ConnectionList.find(rtl::lowerAscii(fromQString(name))), nullptr);
        EXPECT_EQ(window->objectTree().currentDatabase(), nullptr);
        if (Tdatabase_rec* rec = FindDatabaseRec(fromQString(name))) {
            EXPECT_FALSE(rec->connection.connected());
        }
    }
    // Double-clicks a node registered without automatic login and clicks the dialog's OK,
    // after typing what type sets; the dialog is closed when it stays open.
    bool connectThroughDialog(const QString& name,
                              const std::function<void(TF_database&)>& type = {}) {
        auto shown = answerRegistrationDialog([type](TF_database& dialog) {
            if (type) type(dialog);
            dialog.findChild<QPushButton*>("btn_ok")->click();
        });
        doubleClick(databaseNode(name));
        return *shown;
    }
};

TEST_F(TreeConnectTest, AServerRegistrationConnectsAndListsItsTables) {
    if (!testing_support::serverAvailable()) GTEST_SKIP() << "no test server";
    TempDatabase remote(kFixtureDdl, TempDatabase::Location::Server);
    const std::string server = testing_support::testServer();
    const std::string stored = EncipherPassword(remote.password());
    registerDatabase(server, "remote_auto", remote.file(), stored, "Y");
    registerDatabase(server, "remote_dialog", remote.file(), stored, "N");
    startWindow();

    const struct {
        QString name;
        bool throughDialog;
    } cases[] = {{"remote_auto", false}, {"remote_dialog", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (c.throughDialog) {
            EXPECT_TRUE(connectThroughDialog(c.name));
        } else {
            doubleClick(databaseNode(c.name));
        }
        EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        expectConnected(c.name, server + ":" + remote.file());
        // Programs find an automatically connected database by its lower-case name.
        EXPECT_EQ(ConnectionList.find(fromQString(c.name)) != nullptr, !c.throughDialog);

        click(categoryNode(c.name, "表"));
        EXPECT_EQ(FindDatabaseRec(fromQString(c.name))->obj_kind, 0);
        EXPECT_EQ(gridNames(), QStringList({"CUSTOMERS", "ORDERS"}));
    }
}

// With the mouse: Qt's own folding on a double-click must not fold away the categories the
// connect has just added; a later double-click folds and unfolds the node as anywhere else.
TEST_F(TreeConnectTest, DoubleClickWithTheMouseShowsTheNewCategoriesUnfolded) {
    TempDatabase local(kFixtureDdl);
    registerDatabase("", "local_auto", local.file(), "", "Y");
    registerDatabase("", "local_dialog", local.file(), EncipherPassword(local.password()), "N");
    startWindow();
    // Through the window system's events, press and release twice, as the user's mouse.
    auto mouseDoubleClick = [&](QTreeWidgetItem* node) {
        const QRect place = tree()->visualItemRect(node);
        ASSERT_TRUE(place.isValid());
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                           tree()->viewport()->mapTo(window.get(), place.center()));
    };
    for (const QString& name : {QStringLiteral("local_auto"), QStringLiteral("local_dialog")}) {
        SCOPED_TRACE(name.toStdString());
        std::shared_ptr<bool> shown;
        if (name == "local_dialog")
            shown = answerRegistrationDialog(
                [](TF_database& dialog) { dialog.findChild<QPushButton*>("btn_ok")->click(); });
        mouseDoubleClick(databaseNode(name));
        if (shown) {
            EXPECT_TRUE(*shown);
        }
        EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
        EXPECT_EQ(childTexts(databaseNode(name)), kCategoriesWithoutPrograms);
        EXPECT_TRUE(databaseNode(name)->isExpanded());
        EXPECT_TRUE(tree()->visualItemRect(categoryNode(name, "表")).isValid());

        mouseDoubleClick(databaseNode(name));
        EXPECT_FALSE(databaseNode(name)->isExpanded());
        mouseDoubleClick(databaseNode(name));
        EXPECT_TRUE(databaseNode(name)->isExpanded());
        EXPECT_EQ(databaseNode(name)->childCount(),
                  static_cast<int>(kCategoriesWithoutPrograms.size()));
    }
}

// Each bad registration fails once by automatic login and once through the dialog with
// "连接错误:" and the engine's message, leaves the node without categories, and connects
// once its cause is put right: the file made, or the field corrected.
TEST_F(TreeConnectTest, BadRegistrationsAreRefusedWithTheEnginesWordsAndCanBeCured) {
    const bool withServer = testing_support::serverAvailable();
    const std::string server = testing_support::testServer();
    const std::string serverPassword = testing_support::testServerPassword();
    std::unique_ptr<TempDatabase> remote;
    if (withServer)
        remote = std::make_unique<TempDatabase>(kFixtureDdl, TempDatabase::Location::Server);
    const ClosedPort closed;
    const std::string folder = testing_support::runDirectory();

    struct Case {
        const char* name;
        bool needsServer;
        std::string server;
        std::string path;  // "%" stands for the way: each way gets a file of its own
        std::string password;
        std::string cause;     // what the engine's message names
        const char* fixField;  // the field the user corrects; none: the file is made
        std::string fixedValue;
    };
    const std::string remoteFile = remote ? remote->file() : std::string();
    const Case cases[] = {
        {"no_file", false, "", folder + "/later_%.fdb", "masterkey", "later_", nullptr, ""},
        {"no_server_file", true, server, folder + "/server_later_%.fdb", serverPassword,
         "server_later_", nullptr, ""},
        {"closed_port", true, closed.server(), remoteFile, serverPassword,
         "Failed to establish a connection", "edt_server_ip", server},
        {"wrong_password", true, server, remoteFile, "not-the-password",
         "user name and password are not defined", "edt_password", serverPassword},
    };
    const struct {
        const char* way;
        bool throughDialog;
    } ways[] = {{"auto", false}, {"dialog", true}};
    auto nameOf = [](const Case& c, const char* way) {
        return QString::fromUtf8(c.name) + "_" + QString::fromUtf8(way);
    };
    auto pathOf = [](const Case& c, const char* way) {
        std::string path = c.path;
        if (const auto at = path.find('%'); at != std::string::npos) path.replace(at, 1, way);
        return path;
    };
    for (const Case& c : cases)
        for (const auto& w : ways) {
            if (!c.fixField) std::filesystem::remove(pathOf(c, w.way));  // left by a repeat
            if (withServer || !c.needsServer)
                registerDatabase(c.server, fromQString(nameOf(c, w.way)), pathOf(c, w.way),
                                 EncipherPassword(c.password), w.throughDialog ? "N" : "Y");
        }
    startWindow();

    for (const Case& c : cases) {
        if (c.needsServer && !withServer) continue;
        for (const auto& w : ways) {
            const QString name = nameOf(c, w.way);
            const std::string path = pathOf(c, w.way);
            SCOPED_TRACE(name.toStdString());
            const std::string refusal = engineRefusal(c.server, path, c.password);
            EXPECT_NE(refusal.find(c.cause), std::string::npos) << refusal;

            dialogs.messages.clear();
            if (w.throughDialog) {
                EXPECT_TRUE(connectThroughDialog(name));
            } else {
                doubleClick(databaseNode(name));
            }
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].type, DialogType::Error);
            EXPECT_EQ(dialogs.messages[0].text, toQString("连接错误:" + refusal));
            EXPECT_EQ(dialogs.messages[0].buttons, std::vector<DialogButton>{DialogButton::Yes});
            expectNotConnected(name);

            // The cure: the file is made, or the wrong field corrected, in the dialog that
            // connects or, for an automatic login, through "修改".
            std::function<void(TF_database&)> correct;
            if (c.fixField) {
                correct = [&c](TF_database& dialog) {
                    dialog.findChild<QLineEdit*>(c.fixField)->setText(toQString(c.fixedValue));
                };
            } else {
                fb::createDatabase(c.server.empty() ? path : c.server + ":" + path, "SYSDBA",
                                   c.password);
            }
            dialogs.messages.clear();
            if (w.throughDialog) {
                EXPECT_TRUE(connectThroughDialog(name, correct));
            } else {
                if (correct) {
                    auto shown = answerRegistrationDialog([&correct](TF_database& dialog) {
                        correct(dialog);
                        dialog.findChild<QPushButton*>("btn_ok")->click();
                    });
                    popupItem(databaseNode(name), "p_dbedit");
                    EXPECT_TRUE(*shown);
                }
                doubleClick(databaseNode(name));
            }
            EXPECT_TRUE(dialogs.messages.empty()) << messageTexts().front().toStdString();
            const std::string cured =
                c.fixField && std::string(c.fixField) == "edt_server_ip" ? c.fixedValue : c.server;
            expectConnected(name, cured.empty() ? path : cured + ":" + path);
        }
    }
}

}  // namespace
