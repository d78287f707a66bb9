// What the workbench's table grids share: an open cell editor written into its cell before a
// command reads the grid, and columns sized to their contents within a share of the grid.
#pragma once

class QAbstractItemView;
class QTableView;

// Writes what the cell editor open in the grid holds into its cell and closes the editor, as
// Enter would; nothing when no editor is open.
void PostOpenEditor(QAbstractItemView& grid);

// Sizes each column to its contents, none wider than a third of the width the grid fills: a long
// text keeps the other columns, and its own header, in view.
void FitColumnsToContents(QTableView& grid, int areaWidth);
