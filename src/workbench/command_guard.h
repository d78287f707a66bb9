// The edge where a command of a menu, a button or the tree meets its failures.
#pragma once

#include "platform/user_error.h"
#include "workbench/dialogs.h"
#include "workbench/qt_text.h"

// Runs the command; an error meant for the user shows in an error box with one Yes button,
// and the window stays as the failure left it.
template <typename Command>
void RunGuarded(Command&& command) {
    try {
        command();
    } catch (const UserError& e) {
        ShowMessageDialog(DialogType::Error, toQString(e.what()), {DialogButton::Yes});
    }
}
