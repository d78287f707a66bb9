// Runs a Firebird script file on a database the way an editor tab runs one: split at its
// terminator with SET TERM, each DDL statement committed at once on its own, the rest at each
// COMMIT and at the end. Result pages go to stdout as "数据N", a header line and one line per
// row, tab-separated, then the run's memo; a failed run prints the memo (the failing statement
// and the database's message) to stderr and exits with 1.
//   run_script DATABASE SCRIPT_FILE      (user and password from ISC_USER / ISC_PASSWORD)
//   run_script --split SCRIPT_FILE       (no database: the statement count, and the seconds
//                                         reading and splitting took)
// The file is read as an editor tab opens it: as UTF-8, or as GB18030 when it is not valid
// UTF-8, each line break one LF.
#include <QString>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

#include "console.h"
#include "foundation/connect.h"
#include "foundation/database_rec.h"
#include "foundation/globals.h"
#include "platform/dataset/data_set.h"
#include "workbench/line_breaks.h"
#include "workbench/qt_text.h"
#include "workbench/script_files.h"
#include "workbench/script_runner.h"
#include "workbench/script_split.h"

namespace {

class ConsoleOwner final : public ResultOwner {
public:
    void AddResultTab(const dataset::DataSet& rows) override;
    void ShowMessagePage() override {}

private:
    int m_pages = 0;
};

void ConsoleOwner::AddResultTab(const dataset::DataSet& rows) {
    std::cout << "数据" << ++m_pages << '\n';
    console::PrintRows(rows);
}

// As an editor tab opens the file and then runs its text: line breaks as the editor has them.
std::u16string readScript(const char* path) {
    return EditorShownText(toQString(ReadScriptFile(path))).toStdU16String();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The split alone, timed apart from reading: the benchmark compares the two.
int splitOnly(const char* scriptFile) {
    auto start = std::chrono::steady_clock::now();
    const ScriptSource source{readScript(scriptFile)};
    const double read = secondsSince(start);
    start = std::chrono::steady_clock::now();
    const std::size_t statements = SplitScript(source).size();
    const double split = secondsSince(start);
    std::cout << statements << " statements, read " << read << " s, split " << split << " s\n";
    return 0;
}

int run(const char* database, const char* scriptFile) {
    if (std::strcmp(database, "--split") == 0) return splitOnly(scriptFile);
    const ScriptSource source{readScript(scriptFile)};
    Tdatabase_rec& record = GetDatabaseRec(database, 0);
    std::string error;
    ConnectDbExpress(record.connection, "", database, console::Environment("ISC_USER", "sysdba"),
                     console::Environment("ISC_PASSWORD", MasterPassword()), error);
    if (!error.empty()) throw std::runtime_error(error);
    ConsoleOwner owner;
    std::string memo;
    const bool done = RunScript(&record, source, &owner, memo, ScriptCommit::AutoDdl);
    (done ? std::cout : std::cerr) << memo << '\n';
    std::cout.flush();
    FreeDatabaseRecs();
    return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return console::RunTool(argc, argv, "run_script DATABASE SCRIPT_FILE | --split SCRIPT_FILE",
                            run);
}
