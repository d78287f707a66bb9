// The delete command's confirmation: the list of objects to delete, the choice to only
// generate the statements, and "确定".
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// exec() returns QDialog::Accepted only through "确定"; closing the window answers no.
class TF_dialog : public QDialog {
    Q_OBJECT

public:
    // "确定" copies the check box into onlyGenerateSql, which must outlive the dialog.
    TF_dialog(QWidget* owner, const QString& text, std::uint8_t& onlyGenerateSql);

    // The script library deletes only: the check box is cleared and disabled.
    void disableOnlySql();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void btn_okClick();

private:
    void buildMemo();
    void buildButtonRow();

    QString m_text;
    std::uint8_t& m_onlyGenerateSql;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* ck_only_sql = nullptr;
    QPushButton* btn_ok = nullptr;
};
