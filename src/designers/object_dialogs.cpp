// Opening the small object dialogs from the main window.
#include "designers/object_dialogs.h"

#include "designers/f_exception.h"
#include "designers/f_function.h"
#include "designers/f_generator.h"
#include "foundation/database_rec.h"
#include "workbench/f_main.h"

namespace {

// A statement of "只生成删除语句" opens in a new tab, no name, "firebird" (type 0), locked.
SqlTabOpener editorTabOpener(TF_main& main) {
    // The opener holds main by reference; it is kept only by the dialog, which is a local
    // destroyed before the Open functions return.
    return [&main](const std::string& sql) { main.OpenEditorTab("", sql, "", 0, 1); };
}

bool runModal(ObjectDialog& dialog, bool onlyGenerateSql) {
    // The initial state is set before exec(), which blocks until the dialog closes.
    dialog.setOnlySql(onlyGenerateSql);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool OpenGeneratorDialog(TF_main& main, Tdatabase_rec& database, const std::string& name,
                         bool onlyGenerateSql) {
    // An empty name gives default fields (value 0, empty texts); the read runs before the dialog
    // is built, so a generator that is gone raises before anything is shown.
    GeneratorFields stored =
        name.empty() ? GeneratorFields{} : ReadGenerator(database.connection, name);
    TF_generator dialog(&main, std::move(stored), database, editorTabOpener(main));
    return runModal(dialog, onlyGenerateSql);
}

bool OpenExceptionDialog(TF_main& main, Tdatabase_rec& database, const std::string& name,
                         bool onlyGenerateSql) {
    ExceptionFields stored =
        name.empty() ? ExceptionFields{} : ReadException(database.connection, name);
    TF_exception dialog(&main, std::move(stored), database, editorTabOpener(main));
    return runModal(dialog, onlyGenerateSql);
}

bool OpenFunctionDialog(TF_main& main, Tdatabase_rec& database, const std::string& name,
                        bool onlyGenerateSql) {
    // Unlike the other two, the function is read even for an empty name, since a function not in
    // the catalog reads as empty texts and no arguments.
    FunctionFields stored = ReadExternalFunction(database.connection, name);
    TF_function dialog(&main, std::move(stored), database, editorTabOpener(main));
    return runModal(dialog, onlyGenerateSql);
}
