// The find dialog's controls, its options as values and the history kept in its combo box.
#include "workbench/text_search_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "workbench/make_child.h"
#include "workbench/search_engine.h"

// Builds the find dialog in a column: a grid of text fields, then the options group beside the
// direction group, then the buttons. Options and direction are read and set only through getters
// and setters on the check boxes and radio buttons. Each combo box's list is the history, turned
// to and from CR LF text by HistoryText and HistoryEntries. The list changes only in done() when
// the result is Accepted, through the virtual FormCloseQuery, so the replace dialog can reorder
// its own list too. m_fields is created before any row is added and is handed to derived dialogs
// through fieldsLayout().
TTextSearchDialog::TTextSearchDialog(QWidget* owner) : QDialog(owner) {
    setObjectName("TextSearchDialog");
    setWindowTitle(QStringLiteral("查找"));
    auto* layout = new QVBoxLayout(this);
    m_fields = new QGridLayout;
    layout->addLayout(m_fields);
    // buildFields adds its widgets to m_fields, so the grid has to exist first.
    buildFields();
    auto* groups = new QHBoxLayout;
    layout->addLayout(groups);
    buildOptions();
    buildDirection();
    // The two groups exist only after buildOptions and buildDirection have run. The options group
    // takes the spare width (stretch 1); the direction group keeps its own width.
    groups->addWidget(gbSearchOptions, 1);
    groups->addWidget(rgSearchDirection, 0, Qt::AlignTop);
    buildButtons();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog follows the layout's size hint and cannot be resized by the
    // user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QComboBox* TTextSearchDialog::makeHistoryCombo(QWidget* parent, const char* name) {
    auto* combo = makeChild<QComboBox>(parent, name);
    combo->setEditable(true);
    // The list changes only when the dialog closes with OK.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // At least 260 pixels wide, so the combo box keeps a usable width even when empty.
    combo->setMinimumWidth(260);
    return combo;
}

void TTextSearchDialog::buildFields() {
    cbSearchText = makeHistoryCombo(this, "cbSearchText");
    auto* label = makeChild<QLabel>(this, "lblSearchText");
    label->setText(QStringLiteral("查找内容:"));
    label->setBuddy(cbSearchText);
    m_fields->addWidget(label, 0, 0);
    m_fields->addWidget(cbSearchText, 0, 1);
    // Only the field column stretches; the label column keeps the width of its labels.
    m_fields->setColumnStretch(1, 1);
}

void TTextSearchDialog::buildOptions() {
    gbSearchOptions = makeChild<QGroupBox>(this, "gbSearchOptions");
    auto* column = new QVBoxLayout(gbSearchOptions);
    // One entry per check box: box points at the member to fill, so the loop creates, names,
    // captions and lays out all five boxes in this order.
    const struct {
        QCheckBox** box;
        const char* name;
        const char* caption;
    } boxes[] = {
        {&cbSearchCaseSensitive, "cbSearchCaseSensitive", "大小写匹配"},
        {&cbSearchWholeWords, "cbSearchWholeWords", "全字匹配"},
        {&cbSearchFromCursor, "cbSearchFromCursor", "从当前位置"},
        {&cbSearchSelectedOnly, "cbSearchSelectedOnly", "只查找一次"},
        {&cbRegularExpression, "cbRegularExpression", "使用正则表达式"},
    };
    // The captions are UTF-8 literals, so they are converted with fromUtf8.
    for (const auto& b : boxes) {
        *b.box = makeChild<QCheckBox>(gbSearchOptions, b.name);
        (*b.box)->setText(QString::fromUtf8(b.caption));
        column->addWidget(*b.box);
    }
}

void TTextSearchDialog::buildDirection() {
    rgSearchDirection = makeChild<QGroupBox>(this, "rgSearchDirection");
    auto* column = new QVBoxLayout(rgSearchDirection);
    // The suffixes 0 and 1 follow the group's index: 0 forwards, 1 backwards.
    rbForward = makeChild<QRadioButton>(rgSearchDirection, "rgSearchDirection0");
    rbForward->setText(QStringLiteral("向前"));
    rbBackward = makeChild<QRadioButton>(rgSearchDirection, "rgSearchDirection1");
    rbBackward->setText(QStringLiteral("向后"));
    // Radio buttons with the same parent are auto-exclusive, so checking forwards here leaves
    // backwards unchecked.
    rbForward->setChecked(true);
    column->addWidget(rbForward);
    column->addWidget(rbBackward);
}

void TTextSearchDialog::buildButtons() {
    btnOK = makeChild<QPushButton>(this, "btnOK");
    btnOK->setText(QStringLiteral("查找"));
    // As the default button, OK is pressed when Enter is hit in a field.
    btnOK->setDefault(true);
    btnCancel = makeChild<QPushButton>(this, "btnCancel");
    btnCancel->setText(QStringLiteral("关闭"));
    // accept and reject both end in done(), which is where the history is updated.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TTextSearchDialog::SearchBackwards() const { return rbBackward->isChecked(); }
// Checking the other button is what clears this one. Unchecking an auto-exclusive button has no
// effect, so the setter always checks one of the two.
void TTextSearchDialog::setSearchBackwards(bool backwards) {
    (backwards ? rbBackward : rbForward)->setChecked(true);
}
bool TTextSearchDialog::SearchCaseSensitive() const { return cbSearchCaseSensitive->isChecked(); }
void TTextSearchDialog::setSearchCaseSensitive(bool on) { cbSearchCaseSensitive->setChecked(on); }
bool TTextSearchDialog::SearchWholeWords() const { return cbSearchWholeWords->isChecked(); }
void TTextSearchDialog::setSearchWholeWords(bool on) { cbSearchWholeWords->setChecked(on); }
bool TTextSearchDialog::SearchFromCursor() const { return cbSearchFromCursor->isChecked(); }
void TTextSearchDialog::setSearchFromCursor(bool on) { cbSearchFromCursor->setChecked(on); }
bool TTextSearchDialog::SearchInSelectionOnly() const { return cbSearchSelectedOnly->isChecked(); }
void TTextSearchDialog::setSearchInSelectionOnly(bool on) { cbSearchSelectedOnly->setChecked(on); }
bool TTextSearchDialog::SearchRegularExpression() const { return cbRegularExpression->isChecked(); }
void TTextSearchDialog::setSearchRegularExpression(bool on) { cbRegularExpression->setChecked(on); }
QString TTextSearchDialog::SearchText() const { return cbSearchText->currentText(); }
void TTextSearchDialog::setSearchText(const QString& text) { cbSearchText->setEditText(text); }
QString TTextSearchDialog::SearchTextHistory() const { return comboHistory(cbSearchText); }
void TTextSearchDialog::setSearchTextHistory(const QString& history) {
    setComboHistory(cbSearchText, history);
}

QString TTextSearchDialog::comboHistory(const QComboBox* combo) {
    QStringList entries;
    // Only the top kHistoryLength items are saved; with 12 items in the list, items 10 and 11 are
    // dropped from the saved text.
    for (int i = 0; i < combo->count() && i < kHistoryLength; ++i) entries << combo->itemText(i);
    return HistoryText(entries);
}

// Filling the list would put its first entry into the edit field; the typed text stays.
void TTextSearchDialog::setComboHistory(QComboBox* combo, const QString& history) {
    // The typed text is kept before clear() and addItems(), because those replace what the edit
    // field shows.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(HistoryEntries(history));
    combo->setEditText(text);
}

void TTextSearchDialog::moveComboTextToTop(QComboBox* combo) {
    const QString text = combo->currentText();
    // An empty text leaves the list as it is, so an empty entry never reaches the history.
    if (text.isEmpty()) return;
    QStringList entries;
    // The whole list is collected here, without the cap used when saving, so MoveToTop sees every
    // entry.
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    combo->clear();
    combo->addItems(MoveToTop(entries, text));
    // Index 0 is selected, and then the edit field is set back to exactly the text that was typed.
    combo->setCurrentIndex(0);
    combo->setEditText(text);
}

// Only the search text is moved here; the replace dialog adds its own field in its override.
void TTextSearchDialog::FormCloseQuery() { moveComboTextToTop(cbSearchText); }

void TTextSearchDialog::done(int result) {
    // Cancel and Escape end as Rejected, which leaves both histories unchanged; the lists are
    // reordered before QDialog closes the dialog.
    if (result == QDialog::Accepted) FormCloseQuery();
    QDialog::done(result);
}
