// Modal message boxes with the workbench's Chinese button texts, and the input dialog.
#include "workbench/dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "workbench/qt_text.h"

namespace {

QString buttonText(DialogButton button) {
    switch (button) {
        case DialogButton::Yes: return QStringLiteral("是");
        case DialogButton::No: return QStringLiteral("否");
        case DialogButton::Ok: return QStringLiteral("确定");
        case DialogButton::Cancel: return QStringLiteral("取消");
        case DialogButton::Save: return QStringLiteral("保存");
        case DialogButton::Discard: return QStringLiteral("放弃");
    }
    return {};
}

QMessageBox::ButtonRole buttonRole(DialogButton button) {
    switch (button) {
        case DialogButton::Yes:
        case DialogButton::Ok:
        case DialogButton::Save: return QMessageBox::AcceptRole;
        case DialogButton::Discard: return QMessageBox::DestructiveRole;
        case DialogButton::No:
        case DialogButton::Cancel: return QMessageBox::RejectRole;
    }
    return QMessageBox::RejectRole;
}

QMessageBox::Icon iconOf(DialogType type) {
    switch (type) {
        case DialogType::Error: return QMessageBox::Critical;
        case DialogType::Warning: return QMessageBox::Warning;
        case DialogType::Information: return QMessageBox::Information;
        case DialogType::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

class ModalDialogs final : public DialogService {
public:
    DialogButton showMessage(const DialogRequest& request) override {
        QMessageBox box(iconOf(request.type), request.caption, request.text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setObjectName("dlg_message");
        std::vector<std::pair<QAbstractButton*, DialogButton>> made;
        for (DialogButton b : request.buttons)
            made.emplace_back(box.addButton(buttonText(b), buttonRole(b)), b);
        box.exec();
        for (const auto& [widget, button] : made)
            if (box.clickedButton() == widget) return button;
        // Closed without a button: the answer of the last button, as Escape gives.
        return request.buttons.empty() ? DialogButton::Ok : request.buttons.back();
    }

    std::optional<QString> askText(const QString& caption, const QString& prompt,
                                   const QString& defaultText) override {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setObjectName("dlg_input");
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        dialog.setOkButtonText(buttonText(DialogButton::Ok));
        dialog.setCancelButtonText(buttonText(DialogButton::Cancel));
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }
};

ModalDialogs& modalDialogs() {
    static ModalDialogs dialogs;
    return dialogs;
}

DialogService* installed = nullptr;

}  // namespace

DialogService& Dialogs() { return installed ? *installed : modalDialogs(); }
void SetDialogService(DialogService* service) { installed = service; }

QString DialogCaption(DialogType type) {
    switch (type) {
        case DialogType::Error: return QStringLiteral("错误");
        case DialogType::Warning: return QStringLiteral("警告");
        case DialogType::Information: return QStringLiteral("提示");
        case DialogType::Confirmation: return QStringLiteral("确认");
    }
    return {};
}

DialogButton ShowMessageDialog(DialogType type, const QString& text,
                               std::vector<DialogButton> buttons, const QString& caption) {
    return Dialogs().showMessage(
        {type, caption.isEmpty() ? DialogCaption(type) : caption, text, std::move(buttons)});
}

std::string AskText(const std::string& caption, const std::string& prompt,
                    const std::string& defaultText) {
    std::optional<QString> answer =
        Dialogs().askText(toQString(caption), toQString(prompt), toQString(defaultText));
    return answer ? fromQString(*answer) : std::string();
}

bool IsCtrlDown() {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
