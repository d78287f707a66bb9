// Ctrl+C and kill end the workbench through its event loop. Firebird's client library installs
// handlers of its own for SIGINT and SIGTERM when it first attaches, after which the process
// ignores both; these handlers replace them, so they are installed after that first attach.
#pragma once

#include <QObject>

class SignalQuitter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // On the GUI thread, after the signal arrived; the application's event loop then quits.
    void signalled(int signal);
};

// Installs the handlers (replacing whatever is installed for the two signals) and returns the
// object that reports them. The handler only writes to a pipe; the event loop does the rest.
SignalQuitter& InstallQuitOnSignals();
// Puts back the handlers that were in place before the install.
void RestoreSignalHandlers();
