// Rewriting the SQL statements of programs into Firebird SQL: select and data-changing nodes
// get their statement text, parameters and connections while the program is bound.
#pragma once

#include <string>

#include "interpreter/records.h"

// Prepares a select node (kind 5) or a data-changing or DDL node (kind 6); other kinds are left
// alone (exec nodes read their arguments in PrepareExecNode). Nothing is sent to the database
// here (the SQL layer prepares the queries next, PrepareNodeQueries). Afterwards:
// - every program variable is written as the parameter ":" + its name (":@total", ":@@spid",
//   ":@@getdate" for getdate), never as a value. A query's parameter list (fb::Query::params())
//   names them without the colon ("@total") and holds null values (ResetParams);
// - select node: node->select_object->sql_dataset holds the text (fb::Query::sql()); into_list
//   binds select-list assignments (select @a = col): entry ordinal = column, entry variable =
//   the variable, the list running last assignment first; database_name and the dataset's
//   connection follow a database.owner.table name (no connection when the database is not in
//   ConnectionList); temporary_flag is set when a table name begins with "#";
// - command node: node->command_object->command holds the text and the connection; database,
//   target and source names and connections as named in the statement; for an insert into one
//   database from a select on another, cross_database is set, the command holds the select part
//   alone on the source connection and target_probe (a select object on the target connection)
//   holds "select columns from table where 1=0 ".
// Failures are raised with the program name and the node's place.
// Callers inside a class that declares a PrepareNodeSql member call this one as ::PrepareNodeSql.
void PrepareNodeSql(Tuser_fun* program, Tnode_rec* node);

// Takes the assignments "@variable =" out of a select list (up to its "from") into the node's
// into-list, unlinking their tokens. The walk stops before the stop token.
void ExtractSelectInto(Tuser_fun* program, Tnode_rec* node, Tstatement_rec* first,
                       const Tstatement_rec* stop);

// For "insert into table [(columns)] select ...": the select that reads no row of the target
// table, "select " + columns + " from " + table + " where 1=0 ". Empty for any other statement,
// and when a name would not be a plain identifier in SQL text.
std::string ProbeInsertTarget(const Tstatement_rec* first, const Tstatement_rec* stop);
