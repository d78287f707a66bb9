// The field-mapping dialog: two grids kept side by side and its "确定".
#include "transfer/f_data_tran_field.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "transfer/field_map.h"
#include "transfer/list_grid_model.h"
#include "workbench/list_delegate.h"
#include "workbench/make_child.h"
#include "workbench/qt_text.h"

using transfer::Choice;

namespace {
constexpr int kNameColumn = 1;  // "名称" of the left grid
}

TF_data_tran_field::TF_data_tran_field(QWidget* owner, std::vector<transfer::ColumnEntry>& columns,
                                       std::vector<int> rows,
                                       const std::vector<std::string>& targetColumns)
    : QDialog(owner), m_columns(columns), m_rows(std::move(rows)), m_targetColumns(targetColumns) {
    setObjectName("F_data_tran_field");
    setWindowTitle(QStringLiteral("字段对照"));
    buildGrids();
    resize(520, 420);
}

void TF_data_tran_field::buildGrids() {
    tableview_from = makeChild<QTableView>(this, "tableview_from");
    tableview_to = makeChild<QTableView>(this, "tableview_to");
    btn_ok = makeChild<QPushButton>(this, "btn_ok");
    btn_ok->setText(QStringLiteral("确定"));
    m_fromModel = new ListGridModel(this);
    m_toModel = new ListGridModel(this);
    m_fromModel->setSearchColumn(kNameColumn);
    m_toCombo = new ListDelegate({}, true, this);
    QStringList items;
    for (const std::string& name : m_targetColumns) items << toQString(name);
    m_toCombo->setItems(items);
    tableview_from->setModel(m_fromModel);
    tableview_to->setModel(m_toModel);
    tableview_to->setItemDelegateForColumn(0, m_toCombo);
    for (QTableView* view : {tableview_from, tableview_to}) {
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
    }
    auto* grids = new QHBoxLayout;
    grids->addWidget(tableview_from);
    grids->addWidget(tableview_to);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids);
    layout->addLayout(buttons);
    connect(btn_ok, &QPushButton::clicked, this, &TF_data_tran_field::btn_okClick);
    connect(tableview_from->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TF_data_tran_field::tableview_fromTopRecordIndexChanged);
    connect(tableview_to->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TF_data_tran_field::tableview_toTopRecordIndexChanged);
}

void TF_data_tran_field::showEvent(QShowEvent* event) {
    if (!m_shown) ShowFieldMap();
    m_shown = true;
    QDialog::showEvent(event);
}

void TF_data_tran_field::ShowFieldMap() {
    m_targets = transfer::ShowFieldMap(m_columns, m_rows, m_targetColumns);
    auto entry = [this](int row) -> transfer::ColumnEntry& {
        return m_columns.at(static_cast<std::size_t>(m_rows.at(static_cast<std::size_t>(row))));
    };
    const auto rowCount = [this] { return static_cast<int>(m_rows.size()); };
    m_fromModel->setColumns(
        {{QStringLiteral("选择"), true, {}, [=](int r) { return entry(r).sel == Choice::Yes; },
          [=](int r, const QVariant& v) { entry(r).sel = v.toBool() ? Choice::Yes : Choice::No; }},
         {QStringLiteral("名称"), false, [=](int r) { return toQString(entry(r).from_name); }, {},
          {}}},
        rowCount);
    m_toModel->setColumns(
        {{QStringLiteral("名称"), false,
          [this](int r) { return toQString(m_targets.at(static_cast<std::size_t>(r))); }, {},
          [this](int r, const QVariant& v) {
              m_targets.at(static_cast<std::size_t>(r)) = fromQString(v.toString());
          }}},
        rowCount);
    tableview_from->setColumnWidth(0, 50);
}

void TF_data_tran_field::StoreFieldMap() { transfer::StoreFieldMap(m_columns, m_rows, m_targets); }

void TF_data_tran_field::btn_okClick() {
    StoreFieldMap();
    accept();
}

void TF_data_tran_field::tableview_fromTopRecordIndexChanged(int top) {
    tableview_to->verticalScrollBar()->setValue(top);
}

void TF_data_tran_field::tableview_toTopRecordIndexChanged(int top) {
    tableview_from->verticalScrollBar()->setValue(top);
}
