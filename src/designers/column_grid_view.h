// The column grid's view: typing in "字段名称" finds a column by the start of its name instead
// of opening an editor, so that a long table's column is reached from the keyboard.
#pragma once

#include <QString>
#include <QTableView>

class ColumnGridView : public QTableView {
    Q_OBJECT

public:
    explicit ColumnGridView(QWidget* parent = nullptr);

    // What the search has found so far; empty when no search runs.
    const QString& searchText() const { return m_search; }

    // Typing where nothing can be typed (项次, 主键, a read-only grid) reaches the base class
    // as a search: it searches the names too.
    void keyboardSearch(const QString& typed) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool searching(const QKeyEvent* event) const;
    // Moves to the nearest row from `from` on in direction `step` (+1 or -1) whose name starts
    // with the text, ignoring case; false when there is none.
    bool locate(const QString& text, int from, int step);

    QString m_search;
    bool m_locating = false;
};
