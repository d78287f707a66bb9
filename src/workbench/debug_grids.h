// The parameter and variable grids of a debugged program: one row per variable, found by its
// name, so rows keep their place across refreshes and a value typed into the parameter grid
// reaches the parameter of that name.
#pragma once

#include "platform/dataset/data_set.h"

struct Tvar_rec;

// var_no (the name with its "@"), var_nm (its display text), var_value (its value as text,
// empty for null and cursors) and the hidden enable ("Y" refreshed in this pass).
void CreateVariableGrid(dataset::DataSet& grid);

// Writes the list into the grid: a row per variable, edited or appended. A refresh also
// removes the rows of names the list no longer has.
void FillInputGrid(dataset::DataSet& grid, const Tvar_rec* parameters, bool refresh);
// As FillInputGrid; a refresh first empties every value, so a vanished value shows as none.
void FillLocalGrid(dataset::DataSet& grid, const Tvar_rec* variables, bool refresh);

// Assigns each value the user changed in the grid to the parameter of the row's name; values
// left as shown are not assigned again (a null stays null). A row naming no parameter raises
// "系统错误:参数丢失!" before anything is assigned. The grid keeps its position.
void StoreInputValues(dataset::DataSet& grid, Tvar_rec* parameters);
