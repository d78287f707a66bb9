// The header popup that hides and shows a grid's columns.
#include "workbench/column_chooser.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

// The menu is a child of the horizontal header, and the header's right-click pops it up at the
// clicked point, mapped to screen coordinates.
ColumnChooser::ColumnChooser(QTableView* grid) : QMenu(grid->horizontalHeader()), m_grid(grid) {
    setObjectName(QStringLiteral("p_columns"));
    QHeaderView* header = grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint& at) { popup(header->mapToGlobal(at)); });
    // The items are rebuilt from the header each time the menu is about to show, so they follow
    // the current column order and hidden state.
    connect(this, &QMenu::aboutToShow, this, &ColumnChooser::p_columnsPopup);
    // The header shows every column again when the model is reset (rows read anew, a row
    // added or deleted); this runs after the header's own handler.
    connect(grid->model(), &QAbstractItemModel::modelReset, this, &ColumnChooser::hideRemembered);
}

// Each column gets its caption and the count of earlier columns with the same caption; for
// captions A, B, A this gives (A,0), (B,0), (A,1).
std::vector<ColumnChooser::ColumnName> ColumnChooser::columnNames() const {
    std::vector<ColumnName> names;
    const QAbstractItemModel* model = m_grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        const auto before = std::count_if(names.begin(), names.end(),
                                          [&](const ColumnName& n) { return n.first == caption; });
        names.emplace_back(caption, static_cast<int>(before));
    }
    return names;
}

// The columns in the order the header shows them; the one column still shown cannot be
// unchecked.
void ColumnChooser::p_columnsPopup() {
    clear();
    const QHeaderView* header = m_grid->horizontalHeader();
    const int shown = header->count() - header->hiddenSectionCount();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        QAction* item = addAction(m_grid->model()->headerData(column, Qt::Horizontal).toString());
        item->setCheckable(true);
        item->setChecked(!header->isSectionHidden(column));
        // A hidden column can always be checked again; a shown one can be unchecked only while
        // another column is shown too.
        item->setEnabled(header->isSectionHidden(column) || shown > 1);
        connect(item, &QAction::toggled, this,
                [this, column](bool checked) { showColumn(column, checked); });
    }
}

void ColumnChooser::showColumn(int column, bool shown) {
    const std::vector<ColumnName> names = columnNames();
    // A column outside the model's range is ignored.
    if (column < 0 || column >= static_cast<int>(names.size())) return;
    const QHeaderView* header = m_grid->horizontalHeader();
    // Hiding is refused when it would leave no column shown.
    if (!shown && header->count() - header->hiddenSectionCount() <= 1) return;
    // The name is erased first, so m_hidden holds it at most once; showing a column only erases
    // it.
    std::erase(m_hidden, names[column]);
    if (!shown) m_hidden.push_back(names[column]);
    m_grid->setColumnHidden(column, !shown);
}

void ColumnChooser::hideRemembered() {
    const std::vector<ColumnName> names = columnNames();
    std::vector<int> hidden;
    for (int column = 0; column < static_cast<int>(names.size()); ++column)
        if (std::find(m_hidden.begin(), m_hidden.end(), names[column]) != m_hidden.end())
            hidden.push_back(column);
    // If every column is remembered as hidden, the first one stays shown: with three columns all
    // remembered, columns 1 and 2 are hidden and column 0 is not.
    if (hidden.size() == names.size() && !hidden.empty()) hidden.erase(hidden.begin());
    for (int column : hidden) m_grid->setColumnHidden(column, true);
}

// Nothing keeps the pointer; the header, as the menu's parent, owns the chooser.
void AttachColumnChooser(QTableView* grid) { new ColumnChooser(grid); }
