// Compiles program files without a database or the run time, as an editor's syntax check
// does: the registry is absent, so no word names a program, function or procedure, and the
// SQL of statements is rewritten but never prepared. Prints "FILE: ok" per file, or on stderr
// "FILE:LINE:COLUMN:" (when the error has a place) and the error text, with exit code 1. It links
// the interpreter's compile library alone, so it also keeps the compile side from reaching the run
// time.
//   syntax_check FILE...
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "interpreter/binder.h"
#include "interpreter/compile_source.h"
#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/sql_rewriter.h"
#include "interpreter/user_fun.h"

namespace {

class RewritingPreparer final : public SqlPreparer {
public:
    void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node) override {
        ::PrepareNodeSql(program, node);
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InterpreterError("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool checkFile(const std::string& path) {
    Tfun_rec entry;
    entry.name = path;
    try {
        entry.program = CreateUserFun(readFile(path), &entry, nullptr);
        RewritingPreparer sql;
        CompileSource(entry.program.get(), CompileContext{nullptr, &sql, TextKind::Program});
    } catch (const UserError& e) {
        const ErrorPlace place = PlaceOf(e);
        if (place.known()) std::cerr << path << ':' << place.line << ':' << place.column << ": ";
        std::cerr << e.what() << '\n';
        return false;
    }
    std::cout << path << ": ok\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: syntax_check FILE...\n";
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
        if (!checkFile(argv[i])) status = 1;
    return status;
}
