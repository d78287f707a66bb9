// The generator dialog: creates a generator or sets its current value.
#pragma once

#include "designers/object_dialog.h"

class QPlainTextEdit;
class QLineEdit;
class Int64SpinBox;

class TF_generator : public ObjectDialog {
    Q_OBJECT

public:
    // stored.name empty: a new generator.
    TF_generator(QWidget* owner, GeneratorFields stored, Tdatabase_rec& database,
                 SqlTabOpener openSqlTab);

    const GeneratorFields& stored() const { return m_stored; }

protected slots:
    void btn_okClick() override;

private:
    void buildFields();
    void FormShow();

    GeneratorFields m_stored;

    QLineEdit* edt_name = nullptr;
    Int64SpinBox* edt_value = nullptr;
    QPlainTextEdit* edt_remark = nullptr;
};
