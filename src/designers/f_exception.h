// The exception dialog: creates an exception or changes its message.
#pragma once

#include "designers/object_dialog.h"

class QLineEdit;
class QPlainTextEdit;

class TF_exception : public ObjectDialog {
    Q_OBJECT

public:
    // stored.name empty: a new exception.
    TF_exception(QWidget* owner, ExceptionFields stored, Tdatabase_rec& database,
                 SqlTabOpener openSqlTab);

    const ExceptionFields& stored() const { return m_stored; }

protected slots:
    void btn_okClick() override;

private:
    void buildFields();
    void FormShow();

    ExceptionFields m_stored;

    QLineEdit* edt_name = nullptr;
    QPlainTextEdit* edt_exception = nullptr;
    QPlainTextEdit* edt_remark = nullptr;
};
