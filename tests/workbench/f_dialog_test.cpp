// The delete confirmation: its memo, the "only generate" choice and how it ends.
#include "workbench/f_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Runs TF_dialog through each ending in kCases. A zero-delay timer, queued before exec(), fires
// inside the dialog's own event loop. It records the memo, its read-only flag and whether
// ck_only_sql is enabled, may tick the box, then clicks btn_ok or rejects. After exec() returns,
// the test checks the result code and the byte passed in by reference.
struct DialogCase {
    const char* what;
    bool library;
    bool tick;
    bool confirm;
    int result;
    std::uint8_t onlyGenerateSql;
};

// An accepted dialog gives 1 with the box ticked and 0 without. The rejected case expects 7, the
// value set before the dialog opens. The library case expects 0 because its disabled box is never
// ticked.
const DialogCase kCases[] = {
    {"confirmed", false, false, true, QDialog::Accepted, 0},
    {"only the statements", false, true, true, QDialog::Accepted, 1},
    {"closed with the box ticked", false, true, false, QDialog::Rejected, 7},
    {"library: the box stays clear", true, true, true, QDialog::Accepted, 0},
};

TEST(TF_dialog, AnswersAndTheOnlySqlChoice) {
    for (const DialogCase& c : kCases) {
        SCOPED_TRACE(c.what);
        std::uint8_t onlyGenerateSql = 7;  // untouched unless "确定" is clicked
        TF_dialog dialog(nullptr, QStringLiteral("是否删除所选的 1个对象?\r\n\r\n0001    T1"),
                         onlyGenerateSql);
        if (c.library) dialog.disableOnlySql();
        QString memo;
        bool readOnly = false;
        bool boxEnabled = false;
        QTimer::singleShot(0, [&] {
            auto* editor = dialog.findChild<QPlainTextEdit*>("Memo1");
            memo = editor->toPlainText();
            readOnly = editor->isReadOnly();
            auto* box = dialog.findChild<QCheckBox*>("ck_only_sql");
            boxEnabled = box->isEnabled();
            // A disabled box cannot be ticked by a click.
            if (c.tick && box->isEnabled()) box->setChecked(true);
            if (c.confirm)
                dialog.findChild<QPushButton*>("btn_ok")->click();
            else
                dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), c.result);
        EXPECT_EQ(onlyGenerateSql, c.onlyGenerateSql);
        // The message is passed with \r\n breaks, and the memo holds each of them as \n.
        EXPECT_EQ(memo, "是否删除所选的 1个对象?\n\n0001    T1");
        EXPECT_TRUE(readOnly);
        EXPECT_EQ(boxEnabled, !c.library);
        EXPECT_EQ(dialog.windowTitle(), "提示");
    }
}

}  // namespace
