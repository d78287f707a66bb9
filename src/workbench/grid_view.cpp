// Cell editors and column widths of the workbench's table grids.
#include "workbench/grid_view.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>

void PostOpenEditor(QAbstractItemView& grid) {
    QWidget* editor = grid.indexWidget(grid.currentIndex());
    if (!editor) {
        editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != grid.viewport()) editor = editor->parentWidget();
    }
    if (!editor) return;
    // The view's own slots, as the delegate calls them when the user ends the edit.
    QMetaObject::invokeMethod(&grid, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(
        &grid, "closeEditor", Q_ARG(QWidget*, editor),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void FitColumnsToContents(QTableView& grid, int areaWidth) {
    grid.resizeColumnsToContents();
    QHeaderView* header = grid.horizontalHeader();
    // A grid not laid out yet still gets columns of a useful width.
    const int widest = std::max(areaWidth / 3, header->defaultSectionSize());
    for (int column = 0; column < header->count(); ++column)
        if (header->sectionSize(column) > widest) header->resizeSection(column, widest);
}
