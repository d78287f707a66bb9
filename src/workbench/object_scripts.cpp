// Statements and scripts of the object actions, built from catalog rows.
#include "workbench/object_scripts.h"

#include <charconv>

#include "foundation/catalog.h"
#include "foundation/ddl_text.h"
#include "foundation/field_type.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"
#include "platform/user_error.h"

namespace {

constexpr const char* kCrLf = "\r\n";

std::string trimmed(std::string_view text) { return std::string(rtl::trimSpaces(text)); }
// A catalog name without its padding: a blank that begins it is part of the name.
std::string unpadded(std::string_view text) { return std::string(rtl::cutPadding(text)); }

// A field the dataset may lack (the columns differ per category): "" then.
std::string fieldText(const dataset::DataSet& data, int recNo, const char* field) {
    const int index = data.fieldIndex(field);
    return index < 0 ? std::string() : data.valueAt(recNo, index).toText();
}

class CatalogRow {
public:
    CatalogRow(const fb::ResultSet& rows, std::size_t row)
        : m_rows(rows), m_row(rows.rows.at(row)) {}
    const fb::Value& value(const char* field) const {
        return m_row.at(static_cast<std::size_t>(m_rows.fieldIndex(field)));
    }
    std::string text(const char* field) const { return trimmed(value(field).toText()); }
    std::string name(const char* field) const { return unpadded(value(field).toText()); }
    bool isNull(const char* field) const { return value(field).isNull(); }
    int number(const char* field) const {
        const fb::Value& v = value(field);
        return v.isNull() ? 0 : static_cast<int>(v.integerDigits());
    }

private:
    const fb::ResultSet& m_rows;
    const fb::Row& m_row;
};

// --- procedures ---

constexpr const char* kProcedureParametersSql =
    "select a.RDB$PARAMETER_NAME param_name, a.RDB$PARAMETER_TYPE is_out, "
    "a.RDB$DEFAULT_SOURCE default_source, a.RDB$NULL_FLAG not_null, "
    "a.RDB$PARAMETER_MECHANISM mechanism, a.RDB$FIELD_SOURCE field_source, "
    "a.RDB$RELATION_NAME relation_name, a.RDB$FIELD_NAME column_name, "
    "b.RDB$FIELD_TYPE field_type, b.RDB$FIELD_SUB_TYPE sub_type, "
    "b.RDB$CHARACTER_LENGTH char_len, b.RDB$FIELD_PRECISION field_prec, "
    "b.RDB$FIELD_SCALE field_scale, c.RDB$CHARACTER_SET_NAME charset, "
    "(select RDB$CHARACTER_SET_NAME from RDB$DATABASE) default_charset, "
    "c.RDB$DEFAULT_COLLATE_NAME default_collation, k.RDB$COLLATION_NAME collation, "
    "iif(a.RDB$COLLATION_ID <> coalesce(b.RDB$COLLATION_ID, 0), 1, 0) own_collation "
    "from RDB$PROCEDURE_PARAMETERS a "
    "left join RDB$FIELDS b on a.RDB$FIELD_SOURCE = b.RDB$FIELD_NAME "
    "left join RDB$CHARACTER_SETS c on c.RDB$CHARACTER_SET_ID = b.RDB$CHARACTER_SET_ID "
    "left join RDB$COLLATIONS k on k.RDB$CHARACTER_SET_ID = b.RDB$CHARACTER_SET_ID "
    "and k.RDB$COLLATION_ID = coalesce(a.RDB$COLLATION_ID, b.RDB$COLLATION_ID, 0) "
    "where a.RDB$PROCEDURE_NAME = :name and a.RDB$PACKAGE_NAME is null "
    "order by a.RDB$PARAMETER_TYPE, a.RDB$PARAMETER_NUMBER";

constexpr const char* kProcedureSourceSql =
    "select RDB$PROCEDURE_SOURCE data from RDB$PROCEDURES "
    "where RDB$PROCEDURE_NAME = :name and RDB$PACKAGE_NAME is null";

// The character set and collation a text parameter must name; none for other types.
TextTypeNames textTypeNames(const CatalogRow& p) {
    if (!IsTextFieldType(p.number("field_type"), p.number("sub_type"))) return {};
    return TextTypeNamesToWrite(p.text("charset"), p.text("default_charset"), p.text("collation"),
                                p.text("default_collation"));
}

// A parameter's own type (a generated RDB$ domain) is written out; a user domain by its name,
// so the parameter keeps the domain's checks and default; TYPE OF as declared.
std::string parameterType(const CatalogRow& p, int dialect) {
    const bool typeOf = p.number("mechanism") == 1;
    if (typeOf && !p.isNull("relation_name") && !p.isNull("column_name"))
        return "TYPE OF COLUMN " + ObjectNameInSql(p.name("relation_name"), dialect) + "." +
               ObjectNameInSql(p.name("column_name"), dialect);
    const std::string source = p.name("field_source");
    if (!source.starts_with("RDB$"))
        return (typeOf ? "TYPE OF " : "") + ObjectNameInSql(source, dialect);
    std::string type = FieldTypeText(p.number("field_type"), p.number("sub_type"),
                                     p.number("char_len"), p.number("field_prec"),
                                     p.number("field_scale"));
    const std::string charset = textTypeNames(p).charset;
    if (!charset.empty()) type += " CHARACTER SET " + ObjectNameInSql(charset, dialect);
    return type;
}

// The collation a parameter names: a domain's own stays unnamed, TYPE OF COLUMN brings the
// column's.
std::string parameterCollation(const CatalogRow& p) {
    if (p.number("mechanism") == 1 && !p.isNull("relation_name")) return {};
    if (!p.name("field_source").starts_with("RDB$"))
        return p.number("own_collation") == 1 ? p.text("collation") : std::string();
    return textTypeNames(p).collation;
}

// NOT NULL and COLLATE come before the default, as the grammar wants them; a default ending in
// a line comment ends its line, so the list goes on after it.
std::string parameterLine(const CatalogRow& p, int dialect) {
    std::string line =
        ObjectNameInSql(p.name("param_name"), dialect) + " " + parameterType(p, dialect);
    if (p.number("not_null") == 1) line += " NOT NULL";
    const std::string collation = parameterCollation(p);
    if (!collation.empty()) line += " COLLATE " + ObjectNameInSql(collation, dialect);
    const std::string defaultSource = p.text("default_source");
    if (!defaultSource.empty()) line += " " + WithCommentClosed(defaultSource, kCrLf);
    return line;
}

std::string joinLines(const std::vector<std::string>& lines, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += separator;
        joined += lines[i];
    }
    return joined;
}

// --- triggers ---

constexpr const char* kTriggerSql =
    "select RDB$TRIGGER_TYPE trigger_type, RDB$TRIGGER_SEQUENCE trigger_position, "
    "RDB$TRIGGER_INACTIVE inactive, RDB$TRIGGER_SOURCE source from RDB$TRIGGERS "
    "where RDB$TRIGGER_NAME = :name";

constexpr std::int64_t kDatabaseTrigger = 0x2000;
constexpr std::int64_t kDdlTrigger = 0x4000;

// A DML trigger's type is 1 less than its phase bit (0 before, 1 after) plus up to three
// two-bit event slots (1 insert, 2 update, 3 delete) from bit 1 on.
std::string dmlEventClause(std::int64_t triggerType) {
    static constexpr const char* kEvents[] = {"", "INSERT", "UPDATE", "DELETE"};
    const std::int64_t value = triggerType + 1;
    std::string clause = (value & 1) ? "AFTER" : "BEFORE";
    const char* separator = " ";
    for (int shift = 1; shift <= 5; shift += 2) {
        const auto slot = static_cast<std::size_t>((value >> shift) & 3);
        if (slot == 0) continue;
        clause += separator;
        clause += kEvents[slot];
        separator = " OR ";
    }
    return clause;
}

}  // namespace

ObjectRow ReadObjectRow(const dataset::DataSet& data, int recNo, std::uint8_t kind) {
    ObjectRow row;
    const std::string objName = unpadded(fieldText(data, recNo, "OBJ_NAME"));
    switch (kind) {
        case obj_kind::Table:
            row.table = objName;
            row.remark = fieldText(data, recNo, "remark");
            break;
        case obj_kind::Index:
        case obj_kind::Check:
        case obj_kind::Trigger:
        case obj_kind::ForeignKey:
            row.name = objName;
            row.table = unpadded(fieldText(data, recNo, "OWN_NAME"));
            if (kind == obj_kind::Index)
                row.indexType = rtl::upperAscii(trimmed(fieldText(data, recNo, "INDEX_TYPE")));
            break;
        case obj_kind::Generator:
            row.name = objName;
            row.generatorId = fieldText(data, recNo, "GENERATOR_ID");
            row.description = fieldText(data, recNo, "DESCRIPTION");
            break;
        case obj_kind::Exception:
            row.name = objName;
            row.message = fieldText(data, recNo, "MESSAGE");
            row.description = fieldText(data, recNo, "DESCRIPTION");
            break;
        case obj_kind::Program:
            row.name = objName;
            row.data = fieldText(data, recNo, "data");
            break;
        default:
            row.name = objName;
            break;
    }
    return row;
}

int FindObjectRow(const dataset::DataSet& data, const std::string& objName,
                  const std::string& ownName) {
    if (!data.active()) return 0;
    const std::string wantedName = unpadded(objName);
    const std::string wantedOwner = unpadded(ownName);
    for (int recNo = 1; recNo <= data.recordCount(); ++recNo)
        if (unpadded(fieldText(data, recNo, "OBJ_NAME")) == wantedName &&
            unpadded(fieldText(data, recNo, "own_name")) == wantedOwner)
            return recNo;
    return 0;
}

std::string DropStatement(std::uint8_t kind, const ObjectRow& row, int dialect) {
    auto name = [&] { return ObjectNameInSql(row.name, dialect); };
    auto dropConstraint = [&] {
        return "ALTER TABLE " + ObjectNameInSql(row.table, dialect) + " DROP CONSTRAINT " + name() +
               " ;";
    };
    switch (kind) {
        case obj_kind::Table:
            return " DROP TABLE " + ObjectNameInSql(row.table, dialect) + " ;";
        case obj_kind::View:
            return "DROP VIEW " + name();
        case obj_kind::Index:
            if (row.indexType.find("PRIMARY") != std::string::npos ||
                row.indexType.find("UNIQUE") != std::string::npos)
                return dropConstraint();
            return "DROP INDEX " + name();
        case obj_kind::Check:
        case obj_kind::ForeignKey:
            return dropConstraint();
        case obj_kind::Trigger:
            return "DROP TRIGGER " + name() + " ;";
        case obj_kind::Procedure:
            return "DROP PROCEDURE " + name() + " ;";
        case obj_kind::Function:
            return "DROP EXTERNAL FUNCTION " + name() + " ;";
        case obj_kind::Exception:
            return "DROP EXCEPTION " + name() + " ;";
        case obj_kind::Generator:
            return "DROP GENERATOR " + name() + " ;";
        case obj_kind::Program:
            return "DELETE FROM P_OBJECT WHERE OBJ_NAME=" + SqlStringLiteral(row.name) + " ;";
        default:
            return {};
    }
}

void ExecuteObjectStatement(fb::Connection& connection, const std::string& statement, int dialect) {
    // The statement is also a script line, whose terminator the engine would not accept.
    std::string_view text = rtl::trimSpaces(statement);
    if (text.ends_with(';')) text = rtl::trimSpaces(text.substr(0, text.size() - 1));
    fb::Query query(&connection, std::string(text));
    query.setParamCheck(false);
    query.setDialect(dialect);
    query.execute();
}

std::string QueryRowCount(const std::string& answer) {
    const std::string_view text = rtl::trimBlanks(answer);
    long long count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count <= 0) return "200";
    return std::to_string(count);
}

std::string QueryStatement(const std::string& name, const std::string& rowCount, int dialect) {
    return "SELECT FIRST " + rowCount + " * FROM " + ObjectNameInSql(unpadded(name), dialect);
}

std::string DisplayName(const std::string& objName, const std::string& ownName) {
    const std::string owner = unpadded(ownName);
    return owner.empty() ? unpadded(objName) : owner + "." + unpadded(objName);
}

std::string DeleteQuestion(bool library, const std::vector<std::string>& displayNames) {
    std::string text = "是否删除所选的 " + std::to_string(displayNames.size()) +
                       (library ? "个脚本?" : "个对象?") + kCrLf + kCrLf;
    for (std::size_t i = 0; i < displayNames.size(); ++i) {
        std::string number = std::to_string(i + 1);
        if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
        if (i > 0) text += kCrLf;
        text += number + "    " + displayNames[i];
    }
    return text;
}

std::string ViewCreateTemplate() {
    return "CREATE VIEW /*视图名称*/ \r\nAS \r\nSELECT /*字段 as 别名,*/\r\n FROM /*查询表名*/ ;";
}

std::string ProcedureCreateTemplate() {
    return "SET TERM ^;\r\nCREATE PROCEDURE /*过程名称*/(\r\n/*传入参数*/\r\n)\r\n RETURNS "
           "(/*返回参数*/) \r\n AS \r\n-- declare paramater varchar(10) \r\n BEGIN \r\n END^ "
           "\r\nSET TERM ;^";
}

std::string ProcedureAlterScript(fb::Connection& connection, const std::string& name) {
    const fb::ResultSet source = catalog::ReadByName(connection, kProcedureSourceSql, name);
    if (source.rows.empty()) throw catalog::ObjectMissingError(name);
    const int dialect = connection.databaseDialect();
    const fb::ResultSet params = catalog::ReadByName(connection, kProcedureParametersSql, name);
    std::vector<std::string> inputs, outputs;
    for (std::size_t i = 0; i < params.rows.size(); ++i) {
        const CatalogRow p(params, i);
        (p.number("is_out") == 1 ? outputs : inputs).push_back(parameterLine(p, dialect));
    }
    const std::string separator = std::string(",") + kCrLf;
    std::string script = std::string("SET TERM ^;") + kCrLf + "ALTER PROCEDURE " +
                         ObjectNameInSql(name, dialect) + "(" + kCrLf +
                         joinLines(inputs, separator) + kCrLf + ") " + kCrLf;
    if (!outputs.empty()) script += "RETURNS (" + joinLines(outputs, separator) + ") " + kCrLf;
    const std::string body = source.rows.front().front().toText();
    return script + " AS " + kCrLf + WithCommentClosed(body, kCrLf) + " ^" + kCrLf + "SET TERM ;^";
}

std::string ViewSource(fb::Connection& connection, const std::string& name) {
    const fb::ResultSet rows =
        catalog::ReadByName(connection,
                    "select RDB$VIEW_SOURCE from RDB$RELATIONS where RDB$RELATION_TYPE = 1 and "
                    "RDB$SYSTEM_FLAG = 0 and RDB$RELATION_NAME = :name",
                    name);
    if (rows.rows.empty()) throw catalog::ObjectMissingError(name);
    return rows.rows.front().front().toText();
}

// The column list keeps the view's own column names: without it the names would come from
// the select, which may name them otherwise.
std::string ViewAlterScript(fb::Connection& connection, const std::string& name) {
    const std::string source = ViewSource(connection, name);
    const int dialect = connection.databaseDialect();
    std::vector<std::string> names;
    for (const catalog::Column& column :
         catalog::TableColumns(connection, name, catalog::ColumnOrder::ByPosition))
        names.push_back(ObjectNameInSql(column.name, dialect));
    return "ALTER VIEW " + ObjectNameInSql(name, dialect) + " (" + joinLines(names, ", ") +
           ") AS " + WithCommentClosed(source, kCrLf) + " ;";
}

std::string TriggerEventClause(std::int64_t triggerType) {
    if (triggerType & (kDatabaseTrigger | kDdlTrigger)) return {};
    return dmlEventClause(triggerType);
}

// The table of a DML trigger cannot change; every other clause is written as the catalog
// holds it. The events of database and DDL triggers cannot change either: their ALTER names
// none and keeps them.
std::string TriggerAlterScript(fb::Connection& connection, const std::string& name) {
    const fb::ResultSet rows = catalog::ReadByName(connection, kTriggerSql, name);
    if (rows.rows.empty()) throw catalog::ObjectMissingError(name);
    const CatalogRow trigger(rows, 0);
    const int dialect = connection.databaseDialect();
    std::string header = "ALTER TRIGGER " + ObjectNameInSql(name, dialect) +
                         (trigger.number("inactive") == 1 ? " INACTIVE" : " ACTIVE");
    const std::string events = TriggerEventClause(trigger.value("trigger_type").integerDigits());
    if (!events.empty()) header += " " + events;
    header += " POSITION " + std::to_string(trigger.number("trigger_position"));
    return std::string("SET TERM ^;") + kCrLf + header + kCrLf +
           WithCommentClosed(trigger.text("source"), kCrLf) + " ^" + kCrLf + "SET TERM ;^";
}
