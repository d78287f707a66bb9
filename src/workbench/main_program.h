// The whole life of the program: start-up, the message loop and the orderly end.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

// Start-up after the folders and the message table are set: ignores the file-size signal,
// creates the data module, opens the master database, then installs the quit-on-signal
// handlers. Returns the main window, or nothing after the error box.
std::unique_ptr<QMainWindow> StartUp();

// At program end: frees the interpreter's free-standing values and shows the counts of
// records that were never freed, if any.
void ReportLiveInterpreterRecords();

// Needs the QApplication; returns the program's exit code. The layers above the workbench
// extend the main window before it is shown.
int MainProgram(const std::function<void(QMainWindow&)>& extendWindow = {});
