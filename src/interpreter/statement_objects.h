// The database objects behind select, data-changing and exec statements. They are made when
// a program is compiled, without touching the database (the SQL layer prepares their queries
// once the rewriter has written them, PrepareNodeQueries). Temporary texts (dynamic SQL)
// borrow their components from the statement pool instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/records.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/query.h"
#include "platform/fb/stored_proc.h"

namespace fb {
class Connection;
}
struct StatementPoolEntry;

// The variable behind each parameter of a statement's query, as a run found them by name; good
// while the program and its chains' version are the same.
struct HeldVariables {
    const Tuser_fun* program = nullptr;
    std::uint64_t chains_version = 0;
    std::vector<Tvar_rec*> variables;
};

// Select object: a query, the provider over it and the dataset that holds its rows.
struct Tsql_rec : OwnedRecord {
    Tsql_rec() = default;
    ~Tsql_rec();  // hands borrowed components back to the pool
    Tsql_rec(const Tsql_rec&) = delete;
    Tsql_rec& operator=(const Tsql_rec&) = delete;

    std::unique_ptr<fb::Query> sql_dataset;
    std::unique_ptr<dataset::Provider> provider;  // "prd_" and the run's provider number
    std::unique_ptr<dataset::DataSet> client_dataset;
    Tsql_var* into_list = nullptr;
    std::uint8_t value_flag = 0;  // a select used as a value, or inside exists
    std::int32_t line = -1;
    std::string database_name;
    std::uint8_t temporary_flag = 0;  // names a "#" table
    // Names an object the program itself drops: its query is prepared for each run and
    // released after it, since Firebird drops no table a prepared statement uses.
    std::uint8_t released_after_run = 0;
    StatementPoolEntry* pool_entry = nullptr;  // the entry the three components came from
    HeldVariables parameter_variables;  // behind each query parameter, once it ran
};

// Command object of a data-changing or DDL statement.
struct Tcmd_rec : OwnedRecord {
    Tcmd_rec() = default;
    ~Tcmd_rec();  // hands a borrowed query back to the pool
    Tcmd_rec(const Tcmd_rec&) = delete;
    Tcmd_rec& operator=(const Tcmd_rec&) = delete;

    // For an insert..select between databases: the select part, on the source database.
    std::unique_ptr<fb::Query> command;
    std::int32_t line = 0;
    std::uint8_t temporary_create = 0;
    std::uint8_t temporary_drop = 0;
    std::string temporary_name;  // the "#" table's name without "#"
    std::uint8_t cross_database = 0;
    std::string database_name;
    std::string target_database_name;
    std::string source_database_name;
    Tsql_rec* target_probe = nullptr;  // the target table with "where 1=0 ", on the target
    fb::Connection* target_connection = nullptr;
    fb::Connection* source_connection = nullptr;
    std::uint8_t temporary_flag = 0;
    std::uint8_t released_after_run = 0;  // as in Tsql_rec, for the command's own query
    StatementPoolEntry* pool_entry = nullptr;
    HeldVariables parameter_variables;  // behind each query parameter, once it ran
};

// Call object of an exec statement.
struct Tprc_rec : OwnedRecord {
    std::unique_ptr<fb::StoredProc> stored_proc;  // only for a database stored procedure
    Tsql_var* argument_list = nullptr;
    std::uint8_t database_procedure = 0;
    std::uint8_t resolved = 0;
    std::string program_name;
    std::uint8_t named_arguments = 0;
    std::int32_t line = 0;
    fb::Connection* connection = nullptr;
    std::string owner_part;
    std::string database_part;
};

// Components made once and lent to the statements of temporary texts, so that dynamic SQL run
// over and over does not create and free a query, a provider and a dataset each time. While
// lent, the components live in the borrowing record and the entry holds none.
struct StatementPoolEntry {
    std::uint8_t in_use = 0;
    std::uint8_t node_kind = 5;  // 5 select, 6 command
    std::unique_ptr<fb::Query> query;
    std::unique_ptr<dataset::Provider> provider;      // selects only
    std::unique_ptr<dataset::DataSet> client_dataset;  // selects only
};

// The run's provider number: every select object's provider takes the next one.
extern int ProviderNumber;

// With a node, the object becomes the node's select object (value flag 0) and the node joins
// the program's nodes with datasets. A temporary text's object borrows pooled components
// unless force is given.
Tsql_rec* CreateSqlObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection,
                          bool force = false);
void FreeSqlObject(Tuser_fun* program, Tsql_rec* object);
Tcmd_rec* CreateCmdObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection,
                          bool force = false);
void FreeCmdObject(Tuser_fun* program, Tcmd_rec* object);
// Only when the exec node has a first token followed by the callee's name.
Tprc_rec* CreatePrcObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection);
void FreePrcObject(Tuser_fun* program, Tprc_rec* object);

// Lends the first free entry of the node's kind (5 or 6) to the node's object, moved to the
// connection; a new entry when none is free. Null without a node.
Tsql_rec* AcquirePooledStatement(Tuser_fun* program, Tnode_rec* node,
                                 fb::Connection* connection);
Tcmd_rec* AcquirePooledCommand(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection);
// Closes the dataset, clears its filter and gives the components back; "系统错误:000027" when
// the object holds no lent entry.
void ReleasePooledStatement(Tuser_fun* program, Tsql_rec* object);
void ReleasePooledStatement(Tuser_fun* program, Tcmd_rec* object);

int StatementPoolSize();
int StatementPoolInUse();
// At program end: frees every entry not in use.
void FreeStatementPool();
