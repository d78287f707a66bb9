// The question before each replacement: replace, skip, stop or replace all the rest.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;

class TConfirmReplaceDialog : public QDialog {
    Q_OBJECT

public:
    // The modal results beside QDialog's Rejected (the close box and "退出").
    enum Answer { mrYes = 6, mrNo = 7, mrYesToAll = 10 };

    explicit TConfirmReplaceDialog(QWidget* owner);

    // Sets the question and places the dialog by the occurrence (screen coordinates: the left
    // x and the top y1 and bottom y2 of the occurrence, inside the editor's area).
    void PrepareShow(const QRect& area, int x, int y1, int y2, const QString& replaceText);

private:
    void FormCreate();
    void buildButtons();

    QLabel* Image1 = nullptr;
    QLabel* lblConfirmation = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnReplaceAll = nullptr;
};
