// The confirmation's controls, its question and its place beside the occurrence.
#include "workbench/confirm_replace_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "workbench/make_child.h"
#include "workbench/search_engine.h"

// The icon sits top left and the question beside it, in a column that takes any spare width; the
// button row spans both columns below.
TConfirmReplaceDialog::TConfirmReplaceDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("ConfirmReplaceDialog");
    setWindowTitle(QStringLiteral("替换提示"));
    auto* layout = new QGridLayout(this);
    Image1 = makeChild<QLabel>(this, "Image1");
    lblConfirmation = makeChild<QLabel>(this, "lblConfirmation");
    lblConfirmation->setWordWrap(true);
    lblConfirmation->setMinimumWidth(260);
    layout->addWidget(Image1, 0, 0, Qt::AlignTop);
    layout->addWidget(lblConfirmation, 0, 1);
    layout->setColumnStretch(1, 1);
    buildButtons();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnReplace, btnSkip, btnCancel, btnReplaceAll}) buttons->addWidget(b);
    layout->addLayout(buttons, 1, 0, 1, 2);
    FormCreate();
}

// The question icon is drawn at the style's message box icon size.
void TConfirmReplaceDialog::FormCreate() {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this)
                          .pixmap(size, size));
}

// Each table entry fills its member pointer, and a click ends the dialog with that entry's result;
// "退出" gives Rejected, the same as the close box.
void TConfirmReplaceDialog::buildButtons() {
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        int result;
    } buttons[] = {
        {&btnReplace, "btnReplace", "替换", mrYes},
        {&btnSkip, "btnSkip", "跳过", mrNo},
        {&btnCancel, "btnCancel", "退出", QDialog::Rejected},
        {&btnReplaceAll, "btnReplaceAll", "全部替换", mrYesToAll},
    };
    for (const auto& b : buttons) {
        *b.button = makeChild<QPushButton>(this, b.name);
        (*b.button)->setText(QString::fromUtf8(b.caption));
        (*b.button)->setAutoDefault(false);
        // The result is copied into the lambda because the table is local to this method.
        const int result = b.result;
        connect(*b.button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    btnReplace->setDefault(true);
}

void TConfirmReplaceDialog::PrepareShow(const QRect& area, int x, int y1, int y2,
                                        const QString& replaceText) {
    // The text is set and the dialog resized before it is moved, so its position is worked out
    // from the size the new question needs.
    lblConfirmation->setText(ConfirmationText(replaceText));
    adjustSize();
    move(ConfirmationPosition(area, x, y1, y2, size()));
}
