// Hands the object actions the windows of this layer.
#include "designers/register_designers.h"

#include "designers/f_table.h"
#include "designers/object_dialogs.h"
#include "workbench/command_guard.h"
#include "workbench/f_main.h"
#include "workbench/object_actions.h"
#include "workbench/object_tree.h"

void RegisterDesigners(TF_main& window) {
    ObjectActions* actions = window.objectTree().objectActions();
    // Without object actions nothing is registered and the grid cannot open these windows.
    if (!actions) return;
    ObjectDesigners designers;
    // Each opener runs its work through RunGuarded, so exceptions raised while reading or opening
    // go to it instead of out of the lambda.
    designers.openTable = [](QWidget* owner, const TableDesignRequest& request) {
        RunGuarded([&] {
            OpenTableDesigner(owner, request.database, request.kind, request.tableName,
                              request.objectName, request.readOnly);
        });
    };
    // The dialogs read the object's current values from the database themselves.
    designers.openFunction = [&window, actions](QWidget*, Tdatabase_rec& database,
                                                const std::string& name) {
        // OnlyGenerateSql is read at each opening, not at registration, so the dialog starts with
        // the setting current at that moment.
        RunGuarded([&] { OpenFunctionDialog(window, database, name, actions->OnlyGenerateSql); });
    };
    designers.openException = [&window, actions](QWidget*, Tdatabase_rec& database,
                                                 const std::string& name, const std::string&,
                                                 const std::string&) {
        RunGuarded([&] { OpenExceptionDialog(window, database, name, actions->OnlyGenerateSql); });
    };
    // The unnamed value and text parameters the actions pass are ignored here.
    designers.openGenerator = [&window, actions](QWidget*, Tdatabase_rec& database,
                                                 const std::string& name, std::int64_t,
                                                 const std::string&) {
        RunGuarded([&] { OpenGeneratorDialog(window, database, name, actions->OnlyGenerateSql); });
    };
    // The designers are moved into the actions, which keep the lambdas from here on.
    actions->setDesigners(std::move(designers));
}
