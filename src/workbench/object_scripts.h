// What the object grid's actions build without a widget: the row an action reads, drop
// statements, the query of a table or view, the templates of new objects and the ALTER
// scripts of procedures, views and triggers read back from the catalog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dataset {
class DataSet;
}
namespace fb {
class Connection;
}

// The obj_kind codes of a database record: the category the tree shows.
namespace obj_kind {
inline constexpr std::uint8_t Table = 0;
inline constexpr std::uint8_t View = 1;
inline constexpr std::uint8_t Function = 2;  // external function
inline constexpr std::uint8_t Procedure = 3;
inline constexpr std::uint8_t Index = 4;  // primary-key and unique constraints
inline constexpr std::uint8_t Check = 5;
inline constexpr std::uint8_t Trigger = 6;
inline constexpr std::uint8_t ForeignKey = 7;
inline constexpr std::uint8_t None = 8;
inline constexpr std::uint8_t Program = 9;  // a row of p_object: stored program or script
inline constexpr std::uint8_t Generator = 11;
inline constexpr std::uint8_t Exception = 12;
}  // namespace obj_kind

// One catalog row as the actions read it; names have the catalog's padding blanks cut.
struct ObjectRow {
    std::string name;         // OBJ_NAME; empty for a table
    std::string table;        // the table itself (kind 0) or the owning table (kinds 4 to 7)
    std::string indexType;    // kind 4: INDEX_TYPE in upper case
    std::string remark;       // kind 0: the table's description
    std::string message;      // kind 12
    std::string description;  // kinds 11 and 12
    std::string generatorId;  // kind 11, as a decimal text
    std::string data;         // kind 9: the program's source
    bool operator==(const ObjectRow&) const = default;
};

// The 1-based row recNo of a kind's catalog dataset.
ObjectRow ReadObjectRow(const dataset::DataSet& data, int recNo, std::uint8_t kind);

// The row whose OBJ_NAME and own_name are exactly these (catalog padding aside); names that
// differ only in letter case are different objects. 0 when there is none.
int FindObjectRow(const dataset::DataSet& data, const std::string& objName,
                  const std::string& ownName);

// The statement that drops the row's object, names written for the dialect; "" for kinds
// without one. Throws InvalidObjectNameError for a name the dialect cannot write.
std::string DropStatement(std::uint8_t kind, const ObjectRow& row, int dialect);
// Runs a drop statement in the dialect its names were written for, so quoted names work on a
// connection that speaks dialect 2. Inside the connection's transaction when one is open.
void ExecuteObjectStatement(fb::Connection& connection, const std::string& statement, int dialect);

// The query command: the row count the user typed ("200" unless a whole number above 0)
// and the select of that many rows.
std::string QueryRowCount(const std::string& answer);
std::string QueryStatement(const std::string& name, const std::string& rowCount, int dialect);

// The delete command's question: n objects (or scripts of the library), two line breaks
// and one numbered line per display name.
std::string DeleteQuestion(bool library, const std::vector<std::string>& displayNames);
// "own.name", or the name alone without an owner.
std::string DisplayName(const std::string& objName, const std::string& ownName);

std::string ViewCreateTemplate();
std::string ProcedureCreateTemplate();

// ALTER scripts that, run as they stand, leave the object as the catalog holds it: the
// declared types, order, defaults and NOT NULL of a procedure's parameters, a view's column
// names, a trigger's activity, events and position. Names are bound as parameters; an
// object that is not in the catalog throws UserError.
std::string ProcedureAlterScript(fb::Connection& connection, const std::string& name);
std::string ViewAlterScript(fb::Connection& connection, const std::string& name);
std::string TriggerAlterScript(fb::Connection& connection, const std::string& name);
// The stored select of a view.
std::string ViewSource(fb::Connection& connection, const std::string& name);

// The phase and events of a DML trigger's RDB$TRIGGER_TYPE ("BEFORE INSERT OR UPDATE"); ""
// for database and DDL triggers, whose events ALTER TRIGGER cannot name.
std::string TriggerEventClause(std::int64_t triggerType);
