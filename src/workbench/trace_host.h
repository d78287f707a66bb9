// The debugger's windows in the workbench: a docked tab for each program the user opens, and
// for each traced call a window of its own, shown modally while the call waits for it.
#pragma once

#include <functional>

#include "interpreter/output.h"

class EditorTabHost;
class QWidget;
class TF_debug;

class WorkbenchTraceHost final : public TraceHost {
public:
    // Makes a docked tab for an entry without a caller.
    using DockTab = std::function<TF_debug*(Tfun_rec*)>;

    // Becomes the interpreter's trace host until destroyed.
    WorkbenchTraceHost(EditorTabHost& host, QWidget* mainWindow, DockTab dockTab);
    ~WorkbenchTraceHost() override;
    WorkbenchTraceHost(const WorkbenchTraceHost&) = delete;
    WorkbenchTraceHost& operator=(const WorkbenchTraceHost&) = delete;

    DebugWindow* OpenProgramWindow(Tfun_rec* entry) override;
    // A nested event loop runs until the window is closed; the window is freed afterwards.
    void ShowModal(DebugWindow* window) override;
    void CloseWindow(DebugWindow* window) override;
    void HideWindow(DebugWindow* window) override;
    void ShowNormal(DebugWindow* window) override;
    void ShowLine(DebugWindow* window, std::int32_t line) override;
    void EndDebug(DebugWindow* window) override;

private:
    EditorTabHost& m_host;
    QWidget* m_mainWindow;
    DockTab m_dockTab;
    TraceHostInstall m_install;
};
