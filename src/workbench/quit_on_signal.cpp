// A self-pipe: the signal handler writes the signal's number, a socket notifier reads it on
// the GUI thread, where quitting is safe.
#include "workbench/quit_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

int pipeEnds[2] = {-1, -1};
struct sigaction previous[2];
bool installed = false;

extern "C" void writeSignalNumber(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // Async-signal-safe; a full pipe already holds a pending quit.
    [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], &number, 1);
}

SignalQuitter* makeQuitter() {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return new SignalQuitter();
    auto* quitter = new SignalQuitter();
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, quitter);
    QObject::connect(notifier, &QSocketNotifier::activated, quitter, [quitter] {
        unsigned char number = 0;
        while (::read(pipeEnds[0], &number, 1) == 1) {
            emit quitter->signalled(number);
            // Not quit(): under Qt 6 that asks the windows to close first, and the main
            // window would ask the user whether to quit.
            QCoreApplication::exit(0);
        }
    });
    return quitter;
}

}  // namespace

SignalQuitter& InstallQuitOnSignals() {
    // Lives to the end of the process: a signal may arrive at any moment.
    static SignalQuitter* quitter = makeQuitter();
    struct sigaction action {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i)
        ::sigaction(kSignals[i], &action, installed ? nullptr : &previous[i]);
    installed = true;
    return *quitter;
}

void RestoreSignalHandlers() {
    if (!installed) return;
    for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
    installed = false;
}
