// The column grid's incremental search.
#include "designers/column_grid_view.h"

#include <QKeyEvent>

#include "designers/column_grid_model.h"

ColumnGridView::ColumnGridView(QWidget* parent) : QTableView(parent) {}

// The search runs in the name column while no editor is open; a row without a name yet (one
// just added) takes typing as its name.
bool ColumnGridView::searching(const QKeyEvent* event) const {
    const QModelIndex current = currentIndex();
    if (state() == EditingState || !current.isValid() ||
        current.column() != ColumnGridModel::Name)
        return false;
    if (!m_search.isEmpty()) return true;
    const QString typed = event->text();
    return !typed.isEmpty() && typed.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
           !current.data().toString().isEmpty();
}

void ColumnGridView::keyPressEvent(QKeyEvent* event) {
    if (!searching(event)) return QTableView::keyPressEvent(event);
    const int row = currentIndex().row();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Escape:
            m_search.clear();
            return event->accept();
        case Qt::Key_Backspace:
            m_search.chop(1);
            if (!m_search.isEmpty()) locate(m_search, 0, 1);
            return event->accept();
        // The press of a modifier alone comes before the key it modifies.
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
            return QTableView::keyPressEvent(event);
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (!ctrl) break;
            locate(m_search, event->key() == Qt::Key_Down ? row + 1 : row - 1,
                   event->key() == Qt::Key_Down ? 1 : -1);
            return event->accept();
        default: {
            const QString typed = event->text();
            if (typed.isEmpty() || !typed.at(0).isPrint() || ctrl) break;
            // A character that no name continues with is dropped.
            if (locate(m_search + typed, 0, 1)) m_search += typed;
            return event->accept();
        }
    }
    m_search.clear();
    QTableView::keyPressEvent(event);
}

void ColumnGridView::keyboardSearch(const QString& typed) {
    if (locate(m_search + typed, 0, 1)) m_search += typed;
}

bool ColumnGridView::locate(const QString& text, int from, int step) {
    const QAbstractItemModel* grid = model();
    for (int row = from; row >= 0 && row < grid->rowCount(); row += step) {
        const QModelIndex name = grid->index(row, ColumnGridModel::Name);
        if (!name.data().toString().startsWith(text, Qt::CaseInsensitive)) continue;
        m_locating = true;
        selectionModel()->setCurrentIndex(
            name, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_locating = false;
        scrollTo(name);
        return true;
    }
    return false;
}

// Moving by other means, or leaving the grid, ends the search.
void ColumnGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (!m_locating) m_search.clear();
    QTableView::currentChanged(current, previous);
}

void ColumnGridView::focusOutEvent(QFocusEvent* event) {
    m_search.clear();
    QTableView::focusOutEvent(event);
}
