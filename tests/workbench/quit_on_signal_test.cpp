// SIGTERM and SIGINT quit the event loop once the handlers replace those of Firebird's client.
#include <gtest/gtest.h>

#include <signal.h>

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include "support/temp_database.h"
#include "workbench/quit_on_signal.h"

namespace {

TEST(QuitOnSignal, ASignalAfterFirebirdsClientLoadedQuitsTheEventLoop) {
    // An attach first: the client library installs its own handlers then.
    testing_support::TempDatabase database("create table t (id integer)");
    database.connection().executeDirect("insert into t values (1)");
    SignalQuitter& quitter = InstallQuitOnSignals();
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QSignalSpy heard(&quitter, &SignalQuitter::signalled);
        QEventLoop loop;
        QObject::connect(&quitter, &SignalQuitter::signalled, &loop, &QEventLoop::quit);
        bool quitByTimer = false;
        // Only a safety net against a hang: the loop is meant to end by the signal.
        QTimer::singleShot(60000, &loop, [&] {
            quitByTimer = true;
            loop.quit();
        });
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        loop.exec();
        EXPECT_FALSE(quitByTimer);
        ASSERT_EQ(heard.count(), 1);
        EXPECT_EQ(heard.front().at(0).toInt(), signal);
    }
    RestoreSignalHandlers();
    // The engine still works after its handlers were replaced.
    EXPECT_EQ(database.connection().executeDirect("insert into t values (2)"), 1u);
}

}  // namespace
