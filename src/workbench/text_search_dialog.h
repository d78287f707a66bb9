// The find dialog: the search text with its history, the search options and the direction.
// The replace dialog derives from it.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;

class TTextSearchDialog : public QDialog {
    Q_OBJECT

public:
    explicit TTextSearchDialog(QWidget* owner);

    // rgSearchDirection: index 0 forwards, 1 backwards.
    bool SearchBackwards() const;
    void setSearchBackwards(bool backwards);
    bool SearchCaseSensitive() const;
    void setSearchCaseSensitive(bool on);
    bool SearchWholeWords() const;
    void setSearchWholeWords(bool on);
    bool SearchFromCursor() const;
    void setSearchFromCursor(bool on);
    bool SearchInSelectionOnly() const;
    void setSearchInSelectionOnly(bool on);
    bool SearchRegularExpression() const;
    void setSearchRegularExpression(bool on);
    QString SearchText() const;
    void setSearchText(const QString& text);
    // At most the first ten entries, joined by CR LF; writing replaces the list by the lines.
    QString SearchTextHistory() const;
    void setSearchTextHistory(const QString& history);

    void done(int result) override;

protected:
    // Adds the row of a further text field under the search text (the replace dialog's).
    QGridLayout* fieldsLayout() const { return m_fields; }
    QPushButton* okButton() const { return btnOK; }
    // On OK: the text moves to the top of its combo box's list.
    virtual void FormCloseQuery();
    static QString comboHistory(const QComboBox* combo);
    static void setComboHistory(QComboBox* combo, const QString& history);
    static void moveComboTextToTop(QComboBox* combo);
    static QComboBox* makeHistoryCombo(QWidget* parent, const char* name);

private:
    void buildFields();
    void buildOptions();
    void buildDirection();
    void buildButtons();

    QGridLayout* m_fields = nullptr;
    QComboBox* cbSearchText = nullptr;
    QGroupBox* gbSearchOptions = nullptr;
    QCheckBox* cbSearchCaseSensitive = nullptr;
    QCheckBox* cbSearchWholeWords = nullptr;
    QCheckBox* cbSearchFromCursor = nullptr;
    QCheckBox* cbSearchSelectedOnly = nullptr;
    QCheckBox* cbRegularExpression = nullptr;
    QGroupBox* rgSearchDirection = nullptr;
    QRadioButton* rbForward = nullptr;
    QRadioButton* rbBackward = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
