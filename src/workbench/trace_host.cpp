// Docked tabs and the modal windows of traced calls.
#include "workbench/trace_host.h"

#include <QEventLoop>

#include "interpreter/fun_rec.h"
#include "workbench/f_debug.h"

namespace {

// The size in pixels of the separate window opened for a called program.
constexpr int kCalleeWidth = 800;
constexpr int kCalleeHeight = 600;

// dynamic_cast gives null for a window that is not a TF_debug, and each method below then does
// nothing.
TF_debug* tabOf(DebugWindow* window) { return dynamic_cast<TF_debug*>(window); }

}  // namespace

// m_install is given this object, which makes it the interpreter's trace host for as long as it
// lives.
WorkbenchTraceHost::WorkbenchTraceHost(EditorTabHost& host, QWidget* mainWindow, DockTab dockTab)
    : m_host(host),
      m_mainWindow(mainWindow),
      m_dockTab(std::move(dockTab)),
      m_install(this) {}

WorkbenchTraceHost::~WorkbenchTraceHost() = default;

DebugWindow* WorkbenchTraceHost::OpenProgramWindow(Tfun_rec* entry) {
    // An entry with no caller is opened by the user and becomes a docked tab through the callback.
    // A traced callee gets a new window parented to the main window.
    if (!entry->caller) return m_dockTab(entry);
    auto* window = new TF_debug(entry, m_host, m_mainWindow);
    // Qt::Window makes the child a separate top-level window even though it has a parent.
    window->setWindowFlag(Qt::Window);
    window->resize(kCalleeWidth, kCalleeHeight);
    // A debugging session is running: its editors are read-only.
    window->editor()->setReadOnly(true);
    return window;
}

void WorkbenchTraceHost::ShowModal(DebugWindow* window) {
    TF_debug* tab = tabOf(window);
    if (!tab) return;
    QEventLoop loop;
    // The loop ends only when the window reports tracedWindowClosed.
    QObject::connect(tab, &TF_debug::tracedWindowClosed, &loop, &QEventLoop::quit);
    // ApplicationModal blocks input to every other window while the callee is being traced.
    tab->setWindowModality(Qt::ApplicationModal);
    tab->show();
    tab->raise();
    tab->activateWindow();
    tab->editor()->setFocus();
    // Blocks here while the nested loop handles the window's events, so the traced call waits
    // until the window is closed.
    loop.exec();
    tab->hide();
    // Freed once control is back in an event loop: the caller's code may still touch it now.
    tab->deleteLater();
}

void WorkbenchTraceHost::CloseWindow(DebugWindow* window) {
    if (TF_debug* tab = tabOf(window)) tab->CloseTracedWindow();
}

void WorkbenchTraceHost::HideWindow(DebugWindow* window) {
    TF_debug* tab = tabOf(window);
    if (!tab) return;
    // Windows of traced calls are top-level and are hidden directly. Docked tabs are hidden by the
    // tab host, so they keep their place among the tabs.
    if (tab->tracedCall())
        tab->hide();
    else
        m_host.setTabVisible(tab, false);
}

void WorkbenchTraceHost::ShowNormal(DebugWindow* window) {
    TF_debug* tab = tabOf(window);
    if (!tab) return;
    if (tab->tracedCall())
        tab->show();
    else
        m_host.setTabVisible(tab, true);
}

void WorkbenchTraceHost::ShowLine(DebugWindow* window, std::int32_t line) {
    if (TF_debug* tab = tabOf(window)) tab->ShowLine(line);
}

void WorkbenchTraceHost::EndDebug(DebugWindow* window) {
    if (TF_debug* tab = tabOf(window)) tab->EndDebug();
}
