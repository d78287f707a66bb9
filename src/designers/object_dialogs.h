// How the object grid's "新增" and "修改" open the generator, exception and external-function
// dialogs: modally, over the main window, for one registered database.
#pragma once

#include <string>

class TF_main;
class Tdatabase_rec;

// `name` is the catalog name of the object to change (blanks cut), or empty for a new one;
// `onlyGenerateSql` is the initial state of the dialog's "只生成删除语句": with it, statements
// open in new locked "firebird" editor tabs of `main` instead of running. The current values
// are read from the database first (a generator's with GEN_ID); reading raises UserError
// ("对象不存在:" and the name when it is gone). True when the dialog closed through "确定".
bool OpenGeneratorDialog(TF_main& main, Tdatabase_rec& database, const std::string& name,
                         bool onlyGenerateSql);
bool OpenExceptionDialog(TF_main& main, Tdatabase_rec& database, const std::string& name,
                         bool onlyGenerateSql);
bool OpenFunctionDialog(TF_main& main, Tdatabase_rec& database, const std::string& name,
                        bool onlyGenerateSql);
