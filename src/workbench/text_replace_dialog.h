// The replace dialog: the find dialog with the replace text and its history.
#pragma once

#include "workbench/text_search_dialog.h"

class TTextReplaceDialog : public TTextSearchDialog {
    Q_OBJECT

public:
    explicit TTextReplaceDialog(QWidget* owner);

    QString ReplaceText() const;
    void setReplaceText(const QString& text);
    // As the search history: at most ten entries joined by CR LF.
    QString ReplaceTextHistory() const;
    void setReplaceTextHistory(const QString& history);

protected:
    // The search text first, then the replace text.
    void FormCloseQuery() override;

private:
    QComboBox* cbReplaceText = nullptr;
};
