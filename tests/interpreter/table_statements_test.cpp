#include <gtest/gtest.h>
#include <iostream>
#include "interpreter/lexer.h"
#include "tree_dump.h"
TEST(Scratch, Dump) {
    const char* texts[] = {
        "create table t (a int default -1 not null, b varchar(5) not null default 'x', c numeric(10,2) default 1.5) on [primary]",
        "create table t (a int default null, c as (a + 1), d computed by (a * 2), e int)\n@b = 1",
        "alter table t alter column c varchar(20)",
        "create index i on t (a desc)",
};
    for (const char* text : texts) {
        tree_dump::ParsedProgram p("select 1");
        Tuser_fun* program = p.program;
        ReleaseCompiled(program);
        program->setSource(text);
        LexProgram(program, {});
        std::cout << text << "\n" << token_dump::DumpTokens(*program, program->tokens) << "\n";
    }
}
#include "support/temp_database.h"
TEST(Scratch, Firebird) {
    testing_support::TempDatabase db("create table u (b int not null primary key)");
    const char* stmts[] = {
        "create table t (a int, b int)",
        "alter table t add column c int",
        "alter table t add d int",
        "alter table t drop column c",
        "alter table t drop d",
        "alter table t alter column b type varchar(20)",
        "alter table t alter b type varchar(30)",
        "alter table t add e computed (a + 1)",
        "alter table t add f computed by (a + 1)",
        "create table t2 (a int default 0 not null, b int not null default 0)",
        "create table t3 (a int default -1 not null, b varchar(5) default 'x', c numeric(10,2) default 1.5 , primary key (a) , unique (b), check (a > 0), foreign key (a) references u(b) on delete cascade on update no action)",
        "create table t4 (a int not null, constraint pk4 primary key (a), b int)",
        "alter table t add g int, add h int",
        "alter table t drop g, drop h",
        "create table t5 (a float, b blob, c timestamp, d char(1), e money)",
        "create table t6 (a int , b int , c int )",
        "alter table t add constraint fk foreign key (a) references u (b) on delete set null on update set default",
    };
    for (const char* s : stmts) {
        try { db.connection().executeDirect(s); std::cout << "OK   " << s << "\n"; }
        catch (const std::exception& e) { std::cout << "FAIL " << s << "\n   " << e.what() << "\n"; }
    }
}
