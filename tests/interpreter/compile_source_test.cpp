// The compile chain over a program's source: the lines serve the lexer only, and a compile
// after a compile, failed or not, ends as the first did.
#include "interpreter/compile_source.h"

#include <gtest/gtest.h>

#include <string>

#include "interpreter/error.h"
#include "interpreter/token_dump.h"
#include "interpreter/user_fun.h"

namespace {

struct CompileCase {
    const char* name;
    const char* source;
    const char* error;  // empty when the program compiles
};

const CompileCase kCompileCases[] = {
    {"a literal over lines", "declare @s varchar(10)\nset @s = '中\n文' + 'X'\nprint @s", ""},
    {"Chinese text and comments", "declare @名 int -- 注释\nset @名 = 1 /* 中 */ + 2", ""},
    {"an open literal", "print 'a'\nprint '中", "字符引号不对称,行:2列:7"},
    {"a word glued to a literal", "中 = 1\nprint 中x'b'", "语法错误,在第2行,第9栏:中x"},
};

std::string compileOutcome(Tuser_fun* program) {
    try {
        CompileSource(program, CompileContext{});
        return token_dump::DumpTokens(*program, program->tokens);
    } catch (const InterpreterError& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(CompileSourceTest, LinesGoOnceLexedAndACompileAgainEndsTheSame) {
    for (const CompileCase& c : kCompileCases) {
        SCOPED_TRACE(c.name);
        Tuser_fun program(c.source);
        const std::string first = compileOutcome(&program);
        if (*c.error)
            EXPECT_EQ(first, std::string("error: ") + c.error);
        else
            EXPECT_EQ(first.find("error: "), std::string::npos) << first;
        EXPECT_TRUE(program.source_lines.empty());
        EXPECT_EQ(program.source, c.source);
        ReleaseCompiled(&program);
        EXPECT_EQ(compileOutcome(&program), first);
        EXPECT_TRUE(program.source_lines.empty());
    }
}

}  // namespace
