// The generator dialog: its fields and its "确定".
#include "designers/f_generator.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "designers/int64_spin_box.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"

TF_generator::TF_generator(QWidget* owner, GeneratorFields stored, Tdatabase_rec& database,
                           SqlTabOpener openSqlTab)
    : ObjectDialog(owner, "F_generator", QStringLiteral("序列"), database, std::move(openSqlTab)),
      m_stored(std::move(stored)) {
    buildFields();
    finishLayout();
    FormShow();
}

void TF_generator::buildFields() {
    auto* form = new QFormLayout(pnl_main);
    edt_name = makeChild<QLineEdit>(pnl_main, "edt_name");
    edt_value = makeChild<Int64SpinBox>(pnl_main, "edt_value");
    edt_remark = makeChild<QPlainTextEdit>(pnl_main, "edt_remark");
    edt_name->setMinimumWidth(280);
    edt_remark->setFixedHeight(edt_remark->fontMetrics().lineSpacing() * 5);
    form->addRow(QStringLiteral("序列名称："), edt_name);
    form->addRow(QStringLiteral("当前数值："), edt_value);
    form->addRow(QStringLiteral("描述："), edt_remark);
}

void TF_generator::FormShow() {
    edt_name->setText(toQString(m_stored.name));
    edt_value->setValue(m_stored.value);
    edt_remark->setPlainText(toQString(m_stored.description));
    edt_name->setEnabled(m_stored.name.empty());
}

void TF_generator::btn_okClick() {
    if (edt_name->text().isEmpty()) return;
    const std::string typedName = fromQString(edt_name->text());
    const std::int64_t value = edt_value->value();
    const std::string description = fromQString(edt_remark->toPlainText());
    runOk([&](const StatementHandOver& handOver, int dialect) {
        return ApplyGenerator(m_stored, typedName, value, description, dialect, handOver);
    });
    // A create that ran makes the next "确定" alter the generator it made.
    edt_name->setEnabled(m_stored.name.empty());
}
