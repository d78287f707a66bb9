// The debugger's parameter and variable grids.
#include "workbench/debug_grids.h"

#include <string>
#include <utility>
#include <vector>

#include "interpreter/assign.h"
#include "interpreter/error.h"
#include "interpreter/records.h"

namespace {

constexpr const char* kName = "var_no";
constexpr const char* kDisplay = "var_nm";
constexpr const char* kValue = "var_value";
constexpr const char* kEnable = "enable";

fb::FieldDef textField(const char* name, int size) {
    fb::FieldDef field;
    field.name = name;
    field.type = fb::DataType::String;
    field.size = size;
    return field;
}

std::string textOf(const dataset::DataSet& grid, const char* field) {
    const fb::Value& value = grid.value(field);
    return value.isNull() ? std::string() : value.text();
}

void markEveryRow(dataset::DataSet& grid, bool emptyValues) {
    for (grid.first(); !grid.eof(); grid.next()) {
        grid.edit();
        grid.setValue(kEnable, fb::Value::text("N"));
        if (emptyValues) grid.setValue(kValue, fb::Value::text(""));
        grid.post();
    }
}

void writeVariables(dataset::DataSet& grid, const Tvar_rec* list) {
    for (const Tvar_rec* variable = list; variable; variable = variable->next) {
        if (grid.locate(kName, fb::Value::text(variable->name)))
            grid.edit();
        else
            grid.append();
        grid.setValue(kName, fb::Value::text(variable->name));
        grid.setValue(kDisplay, fb::Value::text(variable->display_text));
        grid.setValue(kValue, fb::Value::text(ValueToText(variable)));
        grid.setValue(kEnable, fb::Value::text("Y"));
        grid.post();
    }
}

void removeUnmarkedRows(dataset::DataSet& grid) {
    grid.first();
    while (!grid.eof()) {
        if (textOf(grid, kEnable) == "N")
            grid.remove();
        else
            grid.next();
    }
}

void fillGrid(dataset::DataSet& grid, const Tvar_rec* list, bool refresh, bool emptyValues) {
    // The grid shows the row the user was on, whatever the pass moved through.
    const int recNo = grid.recNo();
    dataset::ControlsDisabled quiet(grid);
    if (refresh) markEveryRow(grid, emptyValues);
    writeVariables(grid, list);
    if (refresh) removeUnmarkedRows(grid);
    // The grid is a view of the program, not a table to save: nothing stays logged.
    grid.mergeChangeLog();
    if (recNo > 0 && recNo <= grid.recordCount()) grid.setRecNo(recNo);
}

Tvar_rec* findParameter(Tvar_rec* parameters, const std::string& name) {
    for (Tvar_rec* parameter = parameters; parameter; parameter = parameter->next)
        if (parameter->name == name) return parameter;
    return nullptr;
}

}  // namespace

void CreateVariableGrid(dataset::DataSet& grid) {
    grid.close();
    grid.createDataSet({textField(kName, 50), textField(kDisplay, 50), textField(kValue, 1000),
                        textField(kEnable, 1)});
}

void FillInputGrid(dataset::DataSet& grid, const Tvar_rec* parameters, bool refresh) {
    fillGrid(grid, parameters, refresh, false);
}

void FillLocalGrid(dataset::DataSet& grid, const Tvar_rec* variables, bool refresh) {
    fillGrid(grid, variables, refresh, true);
}

void StoreInputValues(dataset::DataSet& grid, Tvar_rec* parameters) {
    if (grid.state() == dataset::State::Edit || grid.state() == dataset::State::Insert) grid.post();
    const int recNo = grid.recNo();
    std::vector<std::pair<Tvar_rec*, std::string>> changed;
    for (int row = 1; row <= grid.recordCount(); ++row) {
        grid.setRecNo(row);
        Tvar_rec* parameter = findParameter(parameters, textOf(grid, kName));
        if (!parameter) {
            if (recNo > 0) grid.setRecNo(recNo);
            throw InterpreterError("系统错误:参数丢失!");
        }
        const std::string value = textOf(grid, kValue);
        if (value != ValueToText(parameter)) changed.emplace_back(parameter, value);
    }
    if (recNo > 0) grid.setRecNo(recNo);
    for (auto& [parameter, value] : changed) AssignText(parameter, value);
}
