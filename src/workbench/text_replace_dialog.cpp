// The replace dialog's own field and its closing.
#include "workbench/text_replace_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "workbench/make_child.h"

// Adds a replace-text combo box as row 1 of the find dialog's field grid, below the search text,
// with a history that works like the search history through the base class's static helpers. When
// the dialog is accepted, the overridden FormCloseQuery moves both texts to the top of their
// lists.
TTextReplaceDialog::TTextReplaceDialog(QWidget* owner) : TTextSearchDialog(owner) {
    setObjectName("TextReplaceDialog");
    setWindowTitle(QStringLiteral("替换"));
    okButton()->setText(QStringLiteral("替换"));
    cbReplaceText = makeHistoryCombo(this, "cbReplaceText");
    auto* label = makeChild<QLabel>(this, "lblReplaceText");
    label->setText(QStringLiteral("替换为:"));
    label->setBuddy(cbReplaceText);
    fieldsLayout()->addWidget(label, 1, 0);
    fieldsLayout()->addWidget(cbReplaceText, 1, 1);
    // The base class's combo box is found by its object name, so Tab goes from the search text to
    // the replace text.
    setTabOrder(findChild<QComboBox*>("cbSearchText"), cbReplaceText);
}

QString TTextReplaceDialog::ReplaceText() const { return cbReplaceText->currentText(); }
void TTextReplaceDialog::setReplaceText(const QString& text) { cbReplaceText->setEditText(text); }
QString TTextReplaceDialog::ReplaceTextHistory() const { return comboHistory(cbReplaceText); }
void TTextReplaceDialog::setReplaceTextHistory(const QString& history) {
    setComboHistory(cbReplaceText, history);
}

void TTextReplaceDialog::FormCloseQuery() {
    TTextSearchDialog::FormCloseQuery();
    // The base runs first, so the search list is reordered before the replace list.
    moveComboTextToTop(cbReplaceText);
}
