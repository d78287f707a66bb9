// Every message box and input dialog of the workbench goes through one service, so tests
// can answer them.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

enum class DialogType { Error, Warning, Information, Confirmation };
enum class DialogButton { Yes, No, Ok, Cancel, Save, Discard };

struct DialogRequest {
    DialogType type = DialogType::Information;
    QString caption;
    QString text;
    std::vector<DialogButton> buttons;

    bool operator==(const DialogRequest&) const = default;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual DialogButton showMessage(const DialogRequest& request) = 0;
    // The edited text on OK, nothing on Cancel.
    virtual std::optional<QString> askText(const QString& caption, const QString& prompt,
                                           const QString& defaultText) = 0;
};

// The service in use: real modal dialogs unless a test installed its own.
DialogService& Dialogs();
// nullptr restores the real dialogs; the caller keeps ownership.
void SetDialogService(DialogService* service);

// The caption a message box gets when none is given.
QString DialogCaption(DialogType type);

DialogButton ShowMessageDialog(DialogType type, const QString& text,
                               std::vector<DialogButton> buttons, const QString& caption = {});

// Asks for one line of text; empty on Cancel.
std::string AskText(const std::string& caption, const std::string& prompt,
                    const std::string& defaultText);

// Whether Ctrl is held at this moment.
bool IsCtrlDown();
