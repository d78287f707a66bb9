// Prints the DDL that recreates a table, as the table designer's script mode writes it: its
// columns, comments, keys, indexes, foreign keys, checks and triggers. A failure goes to
// stderr with exit code 1.
//   table_script DATABASE TABLE      (user and password from ISC_USER / ISC_PASSWORD)
#include <iostream>
#include <string>

#include "console.h"
#include "designers/table_catalog.h"
#include "designers/table_script.h"
#include "foundation/globals.h"
#include "platform/fb/connection.h"

namespace {

int run(const char* database, const char* table) {
    fb::Connection connection("table_script");
    connection.setParam("Database", database);
    connection.setParam("User_Name", console::Environment("ISC_USER", "sysdba"));
    connection.setParam("Password", console::Environment("ISC_PASSWORD", MasterPassword()));
    // Dialect 3 reads quoted names, so every table can be read; the script is written for the
    // database's own dialect, as the designer writes it.
    connection.setParam("SQLDialect", "3");
    connection.connect();
    TableDesign design;
    design.table_name = table;
    design.script_only = true;
    design.dialect = connection.databaseDialect();
    LoadDesign(design, connection);
    const bool found = design.dbc_field.recordCount() > 0;
    const std::string script = found ? BuildScript(design) : std::string();
    connection.disconnect();
    if (!found) {
        std::cerr << "表 " << table << " 不存在!\n";
        return 1;
    }
    std::cout << script << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return console::RunTool(argc, argv, "table_script DATABASE TABLE", run);
}
