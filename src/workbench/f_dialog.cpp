// The delete confirmation dialog.
#include "workbench/f_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "workbench/make_child.h"

TF_dialog::TF_dialog(QWidget* owner, const QString& text, std::uint8_t& onlyGenerateSql)
    : QDialog(owner), m_text(text), m_onlyGenerateSql(onlyGenerateSql) {
    setObjectName("F_dialog");
    setWindowTitle(QStringLiteral("提示"));
    // A fixed dialog border: no resizing corner, no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    buildMemo();
    buildButtonRow();
    layout->addWidget(Memo1, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(ck_only_sql);
    row->addStretch(1);
    row->addWidget(btn_ok);
    layout->addLayout(row);
    resize(420, 300);
}

void TF_dialog::buildMemo() {
    Memo1 = makeChild<QPlainTextEdit>(this, "Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void TF_dialog::buildButtonRow() {
    ck_only_sql = makeChild<QCheckBox>(this, "ck_only_sql");
    ck_only_sql->setText(QStringLiteral("只生成删除语句"));
    btn_ok = makeChild<QPushButton>(this, "btn_ok");
    btn_ok->setText(QStringLiteral("确定"));
    btn_ok->setDefault(true);
    connect(btn_ok, &QPushButton::clicked, this, &TF_dialog::btn_okClick);
}

void TF_dialog::disableOnlySql() {
    ck_only_sql->setChecked(false);
    ck_only_sql->setEnabled(false);
}

void TF_dialog::showEvent(QShowEvent* event) {
    Memo1->setPlainText(QString(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Memo1->setReadOnly(true);
    QDialog::showEvent(event);
}

void TF_dialog::btn_okClick() {
    m_onlyGenerateSql = ck_only_sql->isChecked() ? 1 : 0;
    accept();
}
