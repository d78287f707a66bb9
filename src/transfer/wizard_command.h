// The edge where the wizard's commands meet their failures.
#pragma once

#include <exception>

#include "workbench/command_guard.h"

// Runs a command of the wizard. Its input comes from outside (workbooks a user was sent,
// databases, typed SQL), so not only errors meant for the user reach here: whatever the command
// throws shows in an error box with one Yes button, and the program goes on.
template <typename Command>
void RunWizardCommand(Command&& command) {
    try {
        RunGuarded(command);
    } catch (const std::exception& e) {
        ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
    }
}
