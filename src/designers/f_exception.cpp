// The exception dialog: its fields and its "确定".
#include "designers/f_exception.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "workbench/make_child.h"
#include "workbench/qt_text.h"

TF_exception::TF_exception(QWidget* owner, ExceptionFields stored, Tdatabase_rec& database,
                           SqlTabOpener openSqlTab)
    : ObjectDialog(owner, "F_exception", QStringLiteral("异常"), database, std::move(openSqlTab)),
      m_stored(std::move(stored)) {
    buildFields();
    finishLayout();
    FormShow();
}

void TF_exception::buildFields() {
    auto* form = new QFormLayout(pnl_main);
    edt_name = makeChild<QLineEdit>(pnl_main, "edt_name");
    edt_exception = makeChild<QPlainTextEdit>(pnl_main, "edt_exception");
    edt_remark = makeChild<QPlainTextEdit>(pnl_main, "edt_remark");
    edt_name->setMinimumWidth(320);
    const int line = edt_remark->fontMetrics().lineSpacing();
    edt_exception->setFixedHeight(line * 6);
    edt_remark->setFixedHeight(line * 4);
    form->addRow(QStringLiteral("异常名称："), edt_name);
    form->addRow(QStringLiteral("异常提示："), edt_exception);
    form->addRow(QStringLiteral("描述："), edt_remark);
}

void TF_exception::FormShow() {
    edt_name->setText(toQString(m_stored.name));
    edt_exception->setPlainText(toQString(m_stored.message));
    edt_remark->setPlainText(toQString(m_stored.description));
    edt_name->setEnabled(m_stored.name.empty());
}

void TF_exception::btn_okClick() {
    if (edt_name->text().isEmpty()) return;
    const std::string typedName = fromQString(edt_name->text());
    const std::string message = fromQString(edt_exception->toPlainText());
    const std::string description = fromQString(edt_remark->toPlainText());
    runOk([&](const StatementHandOver& handOver, int dialect) {
        return ApplyException(m_stored, typedName, message, description, dialect, handOver);
    });
    edt_name->setEnabled(m_stored.name.empty());
}
