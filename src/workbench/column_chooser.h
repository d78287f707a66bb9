// Quick column customisation of a grid: the column header's popup lists the columns, each
// with a check mark while it is shown, so the user hides and shows them.
#pragma once

#include <QMenu>
#include <QString>
#include <utility>
#include <vector>

class QTableView;

class ColumnChooser final : public QMenu {
    Q_OBJECT

public:
    explicit ColumnChooser(QTableView* grid);

private slots:
    void p_columnsPopup();

private:
    // A column by its caption and the place among columns of that caption, so that a
    // select of two columns of one name keeps each apart.
    using ColumnName = std::pair<QString, int>;
    std::vector<ColumnName> columnNames() const;
    void showColumn(int column, bool shown);
    void hideRemembered();

    QTableView* m_grid;
    std::vector<ColumnName> m_hidden;
};

// Lets the grid's columns be hidden and shown from its header. A hidden column stays hidden
// while the grid's rows are read anew, until the user shows it; one column always stays shown.
void AttachColumnChooser(QTableView* grid);
