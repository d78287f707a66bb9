// Compiles a program file and runs it once on a database, the way an editor tab runs a plain
// program: one transaction, committed at the end, rolled back on an error. Print output and
// messages go to stdout a line each, result pages as "数据N", a header line and one line per
// row, tab-separated; a compile or run error goes to stderr with exit code 1.
//   run_program DATABASE PROGRAM_FILE      (user and password from ISC_USER / ISC_PASSWORD)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console.h"
#include "foundation/globals.h"
#include "interpreter/debugger.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/interpreter_lifetime.h"
#include "interpreter/output.h"
#include "interpreter/registry.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/connection.h"
#include "platform/rtl/ascii_case.h"

namespace {

class StdoutWindow final : public DebugWindow {
public:
    void PrintText(const std::string& text) override { std::cout << text << '\n'; }
    void PrintInteger(std::int64_t value) override { std::cout << value << '\n'; }
    void MessageText(const std::string& text) override { std::cout << text << '\n'; }
    void ResultPage(const std::string& caption, const dataset::DataSet& rows) override;
    void ProcessEvents() override {}
};

void StdoutWindow::ResultPage(const std::string& caption, const dataset::DataSet& rows) {
    std::cout << caption << '\n';
    console::PrintRows(rows);
}

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int run(const char* database, const char* programFile) {
    fb::Connection connection(rtl::lowerAscii(database));
    connection.setParam("Database", database);
    connection.setParam("User_Name", console::Environment("ISC_USER", "sysdba"));
    connection.setParam("Password", console::Environment("ISC_PASSWORD", MasterPassword()));
    connection.connect();
    CurrentConnection = &connection;
    StartInterpreter();

    StdoutWindow window;
    Tfun_rec* entry = CreateFunRec("", &connection, readFile(programFile), "", nullptr);
    Tuser_fun* program = entry->program.get();
    int status = 0;
    connection.startTransaction();
    try {
        CompileProgram(program);
        RunWithArguments(program, &window, nullptr, false, nullptr, nullptr);
        connection.commit();
    } catch (const std::exception& e) {
        connection.rollback();
        std::cerr << e.what() << '\n';
        status = 1;
    }
    std::cout.flush();
    EndInterpreter();
    CurrentConnection = nullptr;
    connection.disconnect();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    return console::RunTool(argc, argv, "run_program DATABASE PROGRAM_FILE", run);
}
