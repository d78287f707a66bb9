// The reference loops of the interpreter's SQL benchmark (bench/interpreter_sql_bench.sh): the
// same statements a program loop runs, written directly on the access layer's lowest level, one
// statement prepared once and executed ROWS times with bound typed values in one transaction.
//   prepared_loop_bench DATABASE insert|select|update ROWS
// insert: insert into bench_insert values (i, 'row', i * 1.5) for i = 0 .. ROWS-1
// select: select name, amount from bench_rows where id = i, the one row read back each time
// update: update bench_rows set amount = amount + 1 where id = i
// The table must exist (and hold the rows, for select and update). Prints the rows touched.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "platform/fb/connection.h"
#include "platform/fb/query.h"

namespace {

std::string environment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

const char* sqlOf(const std::string& mode) {
    if (mode == "insert") return "insert into bench_insert values (:i, :name, :amount)";
    if (mode == "select") return "select name, amount from bench_rows where id = :i";
    if (mode == "update") return "update bench_rows set amount = amount + 1 where id = :i";
    return nullptr;
}

std::uint64_t runLoop(fb::Query& query, const std::string& mode, int rows) {
    fb::Params& params = query.params();
    std::uint64_t touched = 0;
    for (int i = 0; i < rows; ++i) {
        params[0].setValue(fb::Value::integer(i));
        if (mode == "insert") {
            params[1].setValue(fb::Value::text("row"));
            params[2].setValue(fb::Value::integer(std::int64_t{i} * 15, -1));  // i * 1.5
        }
        if (mode == "select")
            touched += query.open().rows.size();
        else
            touched += query.execute();
    }
    return touched;
}

int run(const char* database, const std::string& mode, int rows) {
    const char* sql = sqlOf(mode);
    if (!sql) {
        std::cerr << "unknown mode " << mode << '\n';
        return 2;
    }
    fb::Connection connection("bench");
    connection.setParam("Database", database);
    connection.setParam("User_Name", environment("ISC_USER", "SYSDBA"));
    connection.setParam("Password", environment("ISC_PASSWORD", "masterkey"));
    connection.connect();
    connection.startTransaction();
    fb::Query query(&connection, sql);
    query.prepare();
    const std::uint64_t touched = runLoop(query, mode, rows);
    connection.commit();
    connection.disconnect();
    std::cout << touched << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: prepared_loop_bench DATABASE insert|select|update ROWS\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2], std::atoi(argv[3]));
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
