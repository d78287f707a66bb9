// Creates the catalog benchmark's database: many tables with a few columns each, and rows in
// every category the object tree lists (keys, foreign keys, checks, triggers, views,
// procedures, functions, exceptions, generators, p_object), some with descriptions.
//   catalog_fixture DATABASE [TABLES]      (default 5000 tables; DATABASE must not exist)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/fb/connection.h"
#include "platform/fb/error.h"

namespace {

constexpr int kDefaultTables = 5000;
constexpr int kTablesPerCommit = 100;
constexpr int kOtherObjects = 100;  // views, procedures, functions, exceptions, generators

std::string numbered(const char* prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", prefix, n);
    return text;
}

// Every table has a primary key; every third a unique column, every fourth a foreign key to
// the table before it, every fifth a check and a trigger, every tenth a description.
void createTable(fb::Connection& db, int n) {
    const std::string name = numbered("T", n);
    std::string ddl =
        "create table " + name + " (id integer not null primary key, code varchar(20)";
    if (n % 3 == 0) ddl += " not null unique";
    ddl += ", parent_id integer";
    if (n % 4 == 0 && n > 1) ddl += " references " + numbered("T", n - 1) + " (id)";
    ddl += ", amount numeric(12,2)";
    if (n % 5 == 0) ddl += " check (amount >= 0)";
    ddl += ", note varchar(100), created timestamp)";
    db.executeDirect(ddl);
    if (n % 5 == 0)
        db.executeDirect("create trigger " + name + "_BI for " + name +
                         " before insert as begin if (new.amount is null) then new.amount = 0; "
                         "end");
    if (n % 10 == 0) db.executeDirect("comment on table " + name + " is '表 " + name + " 的说明'");
}

void createOtherObjects(fb::Connection& db) {
    for (int n = 1; n <= kOtherObjects; ++n) {
        const std::string table = numbered("T", n);
        db.executeDirect("create view " + numbered("V", n) + " as select id, code from " + table);
        db.executeDirect("create procedure " + numbered("P", n) +
                         " (x integer) returns (y integer) as begin y = x + " + std::to_string(n) +
                         "; suspend; end");
        db.executeDirect("create function " + numbered("F", n) +
                         " (x integer) returns integer as begin return x * " + std::to_string(n) +
                         "; end");
        db.executeDirect("create exception " + numbered("E", n) + " '错误 " + std::to_string(n) +
                         "'");
        db.executeDirect("create generator " + numbered("G", n));
        if (n % 10 == 0)
            db.executeDirect("comment on sequence " + numbered("G", n) + " is 'sequence " +
                             std::to_string(n) + "'");
    }
}

void createStoredPrograms(fb::Connection& db) {
    db.executeDirect(
        "create table p_object (obj_name varchar(1024) not null, data blob sub_type text, flag "
        "integer)");
    db.commit();
    db.startTransaction();
    for (int n = 1; n <= kOtherObjects; ++n)
        db.executeDirect("insert into p_object values ('" + numbered("prog_", n) +
                         "', 'begin print " + std::to_string(n) + "; end', 1)");
}

void createFixture(const std::string& file, int tables) {
    fb::createDatabase(file, "SYSDBA", "");
    fb::Connection db("fixture");
    db.setParam("Database", file);
    db.setParam("User_Name", "SYSDBA");
    db.setParam("SQLDialect", "3");
    db.connect();
    db.startTransaction();
    for (int n = 1; n <= tables; ++n) {
        createTable(db, n);
        if (n % kTablesPerCommit == 0) {
            db.commit();
            db.startTransaction();
            std::fprintf(stderr, "\r%d tables", n);
        }
    }
    createOtherObjects(db);
    createStoredPrograms(db);
    db.commit();
    std::fprintf(stderr, "\r%d tables and %d of each other kind\n", tables, kOtherObjects);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: catalog_fixture DATABASE [TABLES]\n");
        return 2;
    }
    const int tables = argc > 2 ? std::atoi(argv[2]) : kDefaultTables;
    if (tables < kOtherObjects) {
        std::fprintf(stderr, "catalog_fixture: at least %d tables\n", kOtherObjects);
        return 2;
    }
    try {
        createFixture(argv[1], tables);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "catalog_fixture: %s\n", e.what());
        return 1;
    }
    return 0;
}
