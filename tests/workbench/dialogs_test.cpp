// The dialog service: real message boxes with Chinese buttons, and the test service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "recording_dialogs.h"

namespace {

// Runs action on the modal dialog once it is up; returns what the action saw.
template <typename Dialog, typename Action>
void whenModalShows(Action action) {
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

TEST(Dialogs, ErrorBoxHasOnlyTheButtonsAsked) {
    QStringList texts;
    whenModalShows<QMessageBox>([&texts](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->text(), QStringLiteral("无法打开"));
        box->buttons().front()->click();
    });
    EXPECT_EQ(ShowMessageDialog(DialogType::Error, QStringLiteral("无法打开"), {DialogButton::Yes}),
              DialogButton::Yes);
    EXPECT_EQ(texts, QStringList{QStringLiteral("是")});
}

TEST(Dialogs, ConfirmationReturnsTheClickedButton) {
    whenModalShows<QMessageBox>([](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("否")) b->click();
    });
    EXPECT_EQ(ShowMessageDialog(DialogType::Confirmation, QStringLiteral("是否退出?"),
                                {DialogButton::Yes, DialogButton::No}),
              DialogButton::No);
}

TEST(AskText, ReturnsTheEditedTextOrEmptyOnCancel) {
    whenModalShows<QInputDialog>([](QInputDialog* dialog) {
        EXPECT_EQ(dialog->textValue(), QStringLiteral("默认"));
        dialog->setTextValue(QStringLiteral("新表"));
        dialog->accept();
    });
    EXPECT_EQ(AskText("表名", "请输入:", "默认"), "新表");
    whenModalShows<QInputDialog>([](QInputDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(AskText("表名", "请输入:", "默认"), "");
}

TEST(AskText, GoesThroughAnInstalledService) {
    RecordingDialogs dialogs;
    dialogs.textAnswers = {QStringLiteral("x"), std::nullopt};
    EXPECT_EQ(AskText("c", "p", "d"), "x");
    EXPECT_EQ(AskText("c", "p", "d"), "");
}

TEST(IsCtrlDown, FalseWhenNoKeyIsHeld) { EXPECT_FALSE(IsCtrlDown()); }

}  // namespace
