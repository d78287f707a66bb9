// SIGTERM and SIGINT end the application's event loop once the handlers replace those of
// Firebird's client, without asking its windows to close.
#include <gtest/gtest.h>

#include <signal.h>

#include <QApplication>
#include <QCloseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include "support/temp_database.h"
#include "workbench/quit_on_signal.h"

namespace {

// A window that refuses to close, as the main window does while it asks "是否退出?".
class RefusingWindow : public QWidget {
public:
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        event->ignore();
    }
};

TEST(QuitOnSignal, ASignalAfterFirebirdsClientLoadedEndsTheApplicationsLoop) {
    // An attach first: the client library installs its own handlers then.
    testing_support::TempDatabase database("create table t (id integer)");
    database.connection().executeDirect("insert into t values (1)");
    SignalQuitter& quitter = InstallQuitOnSignals();
    RefusingWindow window;
    window.show();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QSignalSpy heard(&quitter, &SignalQuitter::signalled);
        bool endedByTimer = false;
        // Only a safety net against a hang: the loop is meant to end by the signal.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            endedByTimer = true;
            QApplication::exit(1);
        });
        timer.start(60000);
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_FALSE(endedByTimer);
        ASSERT_EQ(heard.count(), 1);
        EXPECT_EQ(heard.front().at(0).toInt(), signal);
        EXPECT_EQ(window.closeRequests, 0);
    }
    RestoreSignalHandlers();
    // The engine still works after its handlers were replaced.
    EXPECT_EQ(database.connection().executeDirect("insert into t values (2)"), 1u);
}

}  // namespace
