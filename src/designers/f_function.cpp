// The external-function dialog: its fields, the argument grid and its "确定".
#include "designers/f_function.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "workbench/list_delegate.h"
#include "workbench/dialogs.h"
#include "workbench/grid_view.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"

namespace {

enum Column { kNumber, kType, kMechanism, kReturned, kColumnCount };

const QStringList kTypes = {"SMALLINT",  "INTEGER",     "FLOAT",  "DATE",
                            "TIME",      "CHAR(10)",    "BIGINT", "NUMERIC(18,6)",
                            "TIMESTAMP", "VARCHAR(10)", "BLOB",   "CSTRING"};
const QStringList kMechanisms = {"value", "reference", "descriptor", "blob descriptor"};

QString rowNumberText(int row) {
    return QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0'));
}

}  // namespace

TF_function::TF_function(QWidget* owner, FunctionFields stored, Tdatabase_rec& database,
                         SqlTabOpener openSqlTab)
    : ObjectDialog(owner, "F_function", QStringLiteral("函数"), database, std::move(openSqlTab)),
      m_stored(std::move(stored)) {
    buildFields();
    finishLayout();
    FormShow();
}

void TF_function::buildFields() {
    auto* form = new QFormLayout(pnl_main);
    edt_name = makeChild<QLineEdit>(pnl_main, "edt_name");
    edt_entry = makeChild<QLineEdit>(pnl_main, "edt_entry");
    edt_model = makeChild<QLineEdit>(pnl_main, "edt_model");
    edt_remark = makeChild<QPlainTextEdit>(pnl_main, "edt_remark");
    edt_remark->setFixedHeight(edt_remark->fontMetrics().lineSpacing() * 4);
    buildArgumentGrid();
    form->addRow(QStringLiteral("函数名称："), edt_name);
    form->addRow(QStringLiteral("调用函数："), edt_entry);
    form->addRow(QStringLiteral("动态库名："), edt_model);
    form->addRow(QStringLiteral("描述："), edt_remark);
    form->addRow(QStringLiteral("参数列表："), cxGrid3);
}

void TF_function::buildArgumentGrid() {
    cxGrid3 = makeChild<QWidget>(pnl_main, "cxGrid3");
    auto* column = new QVBoxLayout(cxGrid3);
    column->setContentsMargins(0, 0, 0, 0);
    cxGrid3DBTableView1 = makeChild<QTableWidget>(cxGrid3, "cxGrid3DBTableView1");
    cxGrid3DBTableView1->setColumnCount(kColumnCount);
    cxGrid3DBTableView1->setHorizontalHeaderLabels(
        {QStringLiteral("参数项次"), QStringLiteral("参数类型"), QStringLiteral("传输方式"),
         QStringLiteral("返回参数")});
    cxGrid3DBTableView1->verticalHeader()->hide();
    cxGrid3DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid3DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid3DBTableView1->setSortingEnabled(false);
    cxGrid3DBTableView1->horizontalHeader()->setSectionsMovable(false);
    cxGrid3DBTableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    cxGrid3DBTableView1->horizontalHeader()->setSectionResizeMode(kType, QHeaderView::Stretch);
    cxGrid3DBTableView1->setItemDelegateForColumn(kType, new ListDelegate(kTypes, true, this));
    cxGrid3DBTableView1->setItemDelegateForColumn(kMechanism,
                                                  new ListDelegate(kMechanisms, false, this));
    cxGrid3DBTableView1->setMinimumSize(420, 160);
    column->addWidget(cxGrid3DBTableView1, 1);

    auto* navigator = new QHBoxLayout();
    auto addButton = [&](QToolButton*& button, const char* name, const QString& glyph) {
        button = makeChild<QToolButton>(cxGrid3, name);
        button->setText(glyph);
        navigator->addWidget(button);
    };
    addButton(nav_insert, "nav_insert", QStringLiteral("+"));
    addButton(nav_delete, "nav_delete", QStringLiteral("−"));
    addButton(nav_post, "nav_post", QStringLiteral("✓"));
    navigator->addStretch(1);
    column->addLayout(navigator);
    connect(nav_insert, &QToolButton::clicked, this, &TF_function::nav_insertClick);
    connect(nav_delete, &QToolButton::clicked, this, &TF_function::nav_deleteClick);
    connect(nav_post, &QToolButton::clicked, this, &TF_function::nav_postClick);
}

void TF_function::FormShow() {
    edt_name->setText(toQString(m_stored.name));
    edt_entry->setText(toQString(m_stored.entryPoint));
    edt_model->setText(toQString(m_stored.module));
    edt_remark->setPlainText(toQString(m_stored.description));
    const bool isNew = m_stored.name.empty();
    edt_name->setEnabled(isNew);
    for (const FunctionArgument& argument : m_stored.arguments)
        addGridRow(cxGrid3DBTableView1->rowCount(), argument);
    // The arguments of a declared function cannot change.
    if (!isNew) {
        cxGrid3DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QToolButton* button : {nav_insert, nav_delete, nav_post}) button->setEnabled(false);
    }
    if (cxGrid3DBTableView1->rowCount() > 0) cxGrid3DBTableView1->setCurrentCell(0, kType);
}

void TF_function::addGridRow(int row, const FunctionArgument& argument) {
    cxGrid3DBTableView1->insertRow(row);
    auto* number = new QTableWidgetItem();
    number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cxGrid3DBTableView1->setItem(row, kNumber, number);
    cxGrid3DBTableView1->setItem(row, kType, new QTableWidgetItem(toQString(argument.param_type)));
    cxGrid3DBTableView1->setItem(row, kMechanism,
                                 new QTableWidgetItem(toQString(argument.param_ref)));
    auto* returned = new QTableWidgetItem();
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_stored.name.empty()) flags |= Qt::ItemIsUserCheckable;
    returned->setFlags(flags);
    returned->setCheckState(argument.param_out == "Y" ? Qt::Checked : Qt::Unchecked);
    cxGrid3DBTableView1->setItem(row, kReturned, returned);
    renumberRows();
}

void TF_function::renumberRows() {
    for (int row = 0; row < cxGrid3DBTableView1->rowCount(); ++row)
        cxGrid3DBTableView1->item(row, kNumber)->setText(rowNumberText(row));
}

// A new row is not returned until the user ticks it.
void TF_function::dbc_paramAfterInsert(int row) {
    addGridRow(row, FunctionArgument{});
    cxGrid3DBTableView1->setCurrentCell(row, kType);
}

void TF_function::nav_insertClick() {
    nav_postClick();
    const int current = cxGrid3DBTableView1->currentRow();
    dbc_paramAfterInsert(IsCtrlDown() && current >= 0 ? current : cxGrid3DBTableView1->rowCount());
}

void TF_function::nav_deleteClick() {
    const int current = cxGrid3DBTableView1->currentRow();
    if (current < 0) return;
    cxGrid3DBTableView1->removeRow(current);
    renumberRows();
}

// Ends an edit still open in a cell, keeping what was typed.
void TF_function::nav_postClick() { PostOpenEditor(*cxGrid3DBTableView1); }

std::vector<FunctionArgument> TF_function::gridArguments() const {
    std::vector<FunctionArgument> arguments;
    for (int row = 0; row < cxGrid3DBTableView1->rowCount(); ++row) {
        FunctionArgument argument;
        argument.param_type = fromQString(cxGrid3DBTableView1->item(row, kType)->text());
        argument.param_ref = fromQString(cxGrid3DBTableView1->item(row, kMechanism)->text());
        const bool returned =
            cxGrid3DBTableView1->item(row, kReturned)->checkState() == Qt::Checked;
        argument.param_out.assign(1, returned ? 'Y' : 'N');
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

void TF_function::btn_okClick() {
    if (edt_name->text().isEmpty()) return;
    nav_postClick();
    const std::string typedName = fromQString(edt_name->text());
    const std::string entry = fromQString(edt_entry->text());
    const std::string module = fromQString(edt_model->text());
    const std::vector<FunctionArgument> arguments = gridArguments();
    runOk([&](const StatementHandOver& handOver, int dialect) {
        return ApplyExternalFunction(m_stored, typedName, entry, module, arguments, dialect,
                                     handOver);
    });
    edt_name->setEnabled(m_stored.name.empty());
}
