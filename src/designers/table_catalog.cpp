// Catalog queries of the table designer.
#include "designers/table_catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "foundation/catalog.h"
#include "foundation/ddl_text.h"
#include "foundation/field_type.h"
#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/fb/field_type_code.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"

namespace {

constexpr const char* kColumnSql =
    "select a.rdb$field_name, a.rdb$base_field, "
    "coalesce(a.rdb$default_source, b.rdb$default_source), b.rdb$field_type, "
    "b.rdb$field_sub_type, b.rdb$character_length, b.rdb$field_precision, "
    "b.rdb$field_scale, b.rdb$segment_length, coalesce(a.rdb$null_flag, b.rdb$null_flag), "
    "a.rdb$description, b.rdb$computed_source, a.rdb$field_position, a.rdb$field_source, "
    "a.rdb$default_source, a.rdb$null_flag, "
    "cs.rdb$character_set_name, cs.rdb$default_collate_name, co.rdb$collation_name, "
    "iif(a.rdb$collation_id <> coalesce(b.rdb$collation_id, 0), 1, 0), "
    "(select rdb$character_set_name from rdb$database), "
    "cast((select list(d.rdb$dimension || ':' || d.rdb$lower_bound || ':' || d.rdb$upper_bound) "
    "from rdb$field_dimensions d where d.rdb$field_name = a.rdb$field_source) as varchar(1000)), "
    "a.rdb$identity_type, (select g.rdb$initial_value from rdb$generators g "
    "where g.rdb$generator_name = a.rdb$generator_name), "
    "(select first 1 c.rdb$constraint_name from rdb$relation_constraints c "
    "join rdb$check_constraints k on k.rdb$constraint_name = c.rdb$constraint_name "
    "where c.rdb$relation_name = a.rdb$relation_name and c.rdb$constraint_type = 'NOT NULL' "
    "and k.rdb$trigger_name = a.rdb$field_name) "
    "from rdb$relation_fields a left join rdb$fields b "
    "on a.rdb$field_source = b.rdb$field_name "
    "left join rdb$character_sets cs on cs.rdb$character_set_id = b.rdb$character_set_id "
    "left join rdb$collations co on co.rdb$character_set_id = b.rdb$character_set_id "
    "and co.rdb$collation_id = coalesce(a.rdb$collation_id, b.rdb$collation_id, 0) "
    "where a.rdb$relation_name = :name order by a.rdb$field_position";
enum ColumnField { cName, cBase, cDefault, cType, cSubType, cLength, cPrecision, cScale,
                   cSegment, cNotNull, cRemark, cComputed, cPosition, cSource, cOwnDefault,
                   cOwnNotNull, cCharset, cDefaultCollation, cCollation, cOwnCollation,
                   cDatabaseCharset, cDimensions, cIdentity, cIdentityStart, cNotNullName };

// Every index of the table with its key constraint, if any; indexes of foreign keys belong
// to the foreign-key page.
constexpr const char* kIndexSql =
    "select i.rdb$index_name, c.rdb$constraint_name, c.rdb$constraint_type, "
    "i.rdb$unique_flag, i.rdb$index_inactive, i.rdb$index_type, i.rdb$expression_source "
    "from rdb$indices i left join rdb$relation_constraints c "
    "on c.rdb$index_name = i.rdb$index_name and c.rdb$relation_name = i.rdb$relation_name "
    "where i.rdb$relation_name = :name and i.rdb$foreign_key is null "
    "and coalesce(c.rdb$constraint_type, 'UNIQUE') in ('PRIMARY KEY', 'UNIQUE') "
    "order by case c.rdb$constraint_type when 'PRIMARY KEY' then 0 when 'UNIQUE' then 1 "
    "else 2 end, i.rdb$index_name";

constexpr const char* kSegmentSql =
    "select rdb$field_name from rdb$index_segments where rdb$index_name = :name "
    "order by rdb$field_position";

// The referenced table and its key's index come from the referenced constraint itself: the
// index of an unnamed key has another name than its constraint.
constexpr const char* kForeignKeySql =
    "select c.rdb$constraint_name, c.rdb$index_name, r.rdb$const_name_uq, "
    "r.rdb$update_rule, r.rdb$delete_rule, u.rdb$relation_name, u.rdb$index_name, "
    "i.rdb$index_type "
    "from rdb$relation_constraints c "
    "join rdb$ref_constraints r on r.rdb$constraint_name = c.rdb$constraint_name "
    "join rdb$relation_constraints u on u.rdb$constraint_name = r.rdb$const_name_uq "
    "left join rdb$indices i on i.rdb$index_name = c.rdb$index_name "
    "where c.rdb$relation_name = :name and c.rdb$constraint_type = 'FOREIGN KEY' "
    "order by c.rdb$constraint_name";

// A check has two triggers (insert and update) with the same source.
constexpr const char* kCheckSql =
    "select c.rdb$constraint_name, (select first 1 t.rdb$trigger_source "
    "from rdb$check_constraints k join rdb$triggers t on t.rdb$trigger_name = k.rdb$trigger_name "
    "where k.rdb$constraint_name = c.rdb$constraint_name) "
    "from rdb$relation_constraints c "
    "where c.rdb$relation_name = :name and c.rdb$constraint_type = 'CHECK' "
    "order by c.rdb$constraint_name";

constexpr const char* kTriggerSql =
    "select rdb$trigger_name, rdb$trigger_type, rdb$trigger_inactive, rdb$trigger_sequence, "
    "rdb$trigger_source from rdb$triggers "
    "where coalesce(rdb$relation_name, '') = :name and coalesce(rdb$system_flag, 0) = 0 "
    "order by rdb$trigger_sequence, rdb$trigger_name";

// The comment and the kind: 4 and 5 are global temporary tables.
constexpr const char* kRemarkSql =
    "select rdb$description, rdb$relation_type from rdb$relations where rdb$relation_name = :name";

constexpr const char* kTakenNamesSql =
    "select rdb$index_name from rdb$indices union "
    "select rdb$constraint_name from rdb$relation_constraints union "
    "select rdb$trigger_name from rdb$triggers";

std::string textOf(const fb::Row& row, int field) { return TrimmedText(row.at(field)); }
// Names lose only the catalog's padding; comments come whole.
std::string nameOf(const fb::Row& row, int field) { return NameText(row.at(field)); }
std::string wholeTextOf(const fb::Row& row, int field) { return row.at(field).toText(); }
int numberOf(const fb::Row& row, int field) { return WholeNumber(row.at(field)); }

fb::Value sizeValue(int size) { return size < 0 ? fb::Value() : fb::Value::integer(size); }

std::vector<std::string> segments(fb::Connection& connection, const std::string& index) {
    std::vector<std::string> columns;
    for (const fb::Row& row : catalog::ReadByName(connection, kSegmentSql, index).rows)
        columns.push_back(nameOf(row, 0));
    return columns;
}

void finishLoad(TableDesign& design, std::initializer_list<dataset::DataSet*> sets) {
    if (design.script_only) return;
    for (dataset::DataSet* d : sets) d->mergeChangeLog();
}

// Slots read after columns were renamed in the grid hold the names the database still has; as
// edits after the baseline they take the names the slots read before hold those columns by.
void followColumnRenames(TableDesign& design, DesignKind kind) {
    if (!design.script_only) design.RenameSlotColumns(kind, design.SlotColumnRenames());
}

// The domain of a column the user based on one; empty for the domain Firebird made for the
// column itself (RDB$n).
std::string userDomainOf(const fb::Row& row) {
    std::string source = nameOf(row, cSource);
    return source.rfind("RDB$", 0) == 0 ? std::string() : source;
}

// The character set and collation a text column must name, or none for other types.
TextTypeNames textTypeNames(const fb::Row& row) {
    if (!IsTextFieldType(numberOf(row, cType), numberOf(row, cSubType))) return {};
    return TextTypeNamesToWrite(nameOf(row, cCharset), nameOf(row, cDatabaseCharset),
                                nameOf(row, cCollation), nameOf(row, cDefaultCollation));
}

// "dimension:lower:upper" per dimension, in any order, to the bounds DDL writes.
std::string arrayBounds(const std::string& dimensions) {
    std::vector<std::array<long long, 3>> read;
    for (std::size_t start = 0; start < dimensions.size();) {
        std::size_t end = dimensions.find(',', start);
        if (end == std::string::npos) end = dimensions.size();
        std::array<long long, 3> dimension{};
        const char* at = dimensions.data() + start;
        for (long long& number : dimension) {
            at = std::from_chars(at, dimensions.data() + end, number).ptr;
            if (at < dimensions.data() + end) ++at;  // the ":"
        }
        read.push_back(dimension);
        start = end + 1;
    }
    std::sort(read.begin(), read.end());
    std::vector<std::pair<long long, long long>> bounds;
    for (const auto& dimension : read) bounds.emplace_back(dimension[1], dimension[2]);
    return ArrayBoundsText(bounds);
}

// A whole number as text also where a dialect-1 connection reads a BIGINT as a double.
std::string wholeText(const fb::Value& value) {
    if (value.kind() == fb::Value::Kind::Float)
        return std::to_string(static_cast<long long>(value.real()));
    return TrimmedText(value);
}

// What a column is in the catalog beyond what the grid edits: its domain, character set,
// collation, array bounds, identity, and whether a computed column declared its type. The grid
// does not show these fields, so a column left as loaded is scripted with them.
void setCatalogDetails(dataset::DataSet& d, const fb::Row& row, const std::string& domain,
                       bool typedComputed) {
    const bool computed = !textOf(row, cComputed).empty();
    const TextTypeNames names = textTypeNames(row);
    d.setValue("field_domain", fb::Value::text(domain));
    if (domain.empty()) {
        // An expression without a declared type brings its own character set.
        if (!computed || typedComputed) d.setValue("field_charset", fb::Value::text(names.charset));
        if (!computed) {
            d.setValue("field_collate", fb::Value::text(names.collation));
            d.setValue("field_bounds", fb::Value::text(arrayBounds(textOf(row, cDimensions))));
        }
    } else if (numberOf(row, cOwnCollation) == 1) {
        d.setValue("field_collate", fb::Value::text(nameOf(row, cCollation)));
    }
    if (!row.at(cIdentity).isNull())
        d.setValue("field_identity", fb::Value::text(wholeText(row.at(cIdentityStart))));
    d.setValue("field_null_name", fb::Value::text(nameOf(row, cNotNullName)));
    d.setValue("computed_typed", fb::Value::integer(typedComputed ? 1 : 0));
}

// The types the server gives the expressions of `computed` (a select list each) alone, as
// `table`'s columns read them; nullopt for an expression it cannot describe.
std::vector<std::optional<fb::FieldDef>> describedTypes(fb::Connection& connection,
                                                        const std::string& table,
                                                        const std::vector<std::string>& computed) {
    const int dialect = connection.databaseDialect();
    auto describe = [&](const std::string& list) {
        fb::Query query(&connection, "select " + list + " from " + ObjectNameInSql(table, dialect) +
                                         " where 1 = 0");
        query.setParamCheck(false);
        query.setDialect(dialect);
        return query.open().fields;
    };
    std::vector<std::optional<fb::FieldDef>> types(computed.size());
    if (computed.empty()) return types;
    // One statement for them all; only when one of them fails is each described alone.
    std::string list;
    for (const std::string& expression : computed)
        list += (list.empty() ? "" : ", ") + WithCommentClosed(expression);
    try {
        const std::vector<fb::FieldDef> fields = describe(list);
        for (std::size_t i = 0; i < types.size() && i < fields.size(); ++i) types[i] = fields[i];
        return types;
    } catch (const fb::Error&) {
    }
    for (std::size_t i = 0; i < computed.size(); ++i) {
        try {
            types[i] = describe(WithCommentClosed(computed[i])).at(0);
        } catch (const fb::Error&) {
        }
    }
    return types;
}

// Whether a computed column declared its type (NUMERIC(18,2) COMPUTED BY (X * 2)): the catalog
// keeps a type either way, and a declared one differs from `described`, the type the server
// gives the expression alone. A text type in a character set of its own is taken as declared,
// and so is one whose expression cannot be described: written out, the type is the same.
bool computedTypeDeclared(const fb::Row& row, const std::optional<fb::FieldDef>& described) {
    namespace codes = fb::FieldTypeCode;
    if (!described) return true;
    const int type = numberOf(row, cType);
    if (codes::OfMessageType(described->sqlType) != type ||
        described->scale != numberOf(row, cScale) || !textTypeNames(row).charset.empty())
        return true;
    switch (type) {
        case codes::Text:
        case codes::Varying:
        case codes::Cstring: return described->size != numberOf(row, cLength);
        case codes::Blob: return described->subType != numberOf(row, cSubType);
        case codes::Short:
        case codes::Long:
        case codes::Int64: {
            const int precision = numberOf(row, cPrecision);
            const int ownPrecision = type == codes::Short ? 4 : type == codes::Long ? 9 : 18;
            return described->subType != numberOf(row, cSubType) ||
                   (precision != 0 && precision != ownPrecision);
        }
        default: return false;
    }
}

// The catalog keeps a segment size in 16 bits with a sign, 65535 as -1, and none for 0.
int segmentSize(const fb::Row& row) {
    const int size = numberOf(row, cSegment);
    return size < 0 ? size + 65536 : size;
}

void appendColumn(TableDesign& design, const fb::Row& row, bool viewColumns,
                  bool typedComputed = false) {
    ColumnType type = SplitTypeText(FieldTypeText(numberOf(row, cType), numberOf(row, cSubType),
                                                  numberOf(row, cLength), numberOf(row, cPrecision),
                                                  numberOf(row, cScale)));
    const bool blob = type.type.rfind("BLOB", 0) == 0;
    // A column on a domain keeps the domain as its type: the domain brings its own type,
    // default, NOT NULL and CHECK, and the column shows and scripts only what it adds.
    const std::string domain = userDomainOf(row);
    const bool onDomain = !domain.empty();
    if (onDomain) type = ColumnType{domain, -1, -1};
    dataset::DataSet& d = design.dbc_field;
    d.append();
    d.setValue("field_key", fb::Value::integer(0));
    d.setValue("field_name", fb::Value::text(nameOf(row, viewColumns ? cBase : cName)));
    if (viewColumns) d.setValue("field_alia", fb::Value::text(nameOf(row, cName)));
    d.setValue("field_type", fb::Value::text(type.type));
    d.setValue("field_length", sizeValue(blob && !onDomain ? segmentSize(row) : type.length));
    d.setValue("field_prec", sizeValue(type.prec));
    const int notNull = numberOf(row, onDomain ? cOwnNotNull : cNotNull);
    d.setValue("field_null", fb::Value::text(notNull == 1 ? "N" : "Y"));
    d.setValue("field_desc", fb::Value::text(wholeTextOf(row, cRemark)));
    d.setValue(
        "field_default",
        fb::Value::text(DefaultWithoutKeyword(textOf(row, onDomain ? cOwnDefault : cDefault))));
    d.setValue("computed", fb::Value::text(ComputedWithoutParentheses(textOf(row, cComputed))));
    setCatalogDetails(d, row, domain, typedComputed);
    if (!viewColumns) {
        d.setValue("field_pos", fb::Value::real(numberOf(row, cPosition) + 1));
        d.setValue("new_pos", fb::Value::integer(numberOf(row, cPosition) + 1));
    }
    d.post();
}

int parsedNumber(const std::string& text) {
    int n = -1;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

}  // namespace

ColumnType SplitTypeText(const std::string& typeText) {
    ColumnType out;
    const auto open = typeText.find('(');
    if (open == std::string::npos) {
        out.type = typeText;
        return out;
    }
    out.type = typeText.substr(0, open);
    const auto close = typeText.find(')', open);
    const std::string inside = typeText.substr(open + 1, close - open - 1);
    const auto comma = inside.find(',');
    out.length = parsedNumber(inside.substr(0, comma));
    if (comma != std::string::npos) out.prec = parsedNumber(inside.substr(comma + 1));
    return out;
}

std::string DefaultWithoutKeyword(const std::string& source) {
    const std::string_view text = rtl::trimBlanks(source);
    constexpr std::string_view keyword = "DEFAULT";
    if (text.size() > keyword.size() &&
        rtl::sameAsciiNoCase(text.substr(0, keyword.size()), keyword) &&
        static_cast<unsigned char>(text[keyword.size()]) <= ' ')
        return std::string(rtl::trimBlanks(text.substr(keyword.size())));
    return std::string(text);
}

std::string ComputedWithoutParentheses(const std::string& source) {
    const std::string_view text = rtl::trimBlanks(source);
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') return std::string(text);
    // The first parenthesis must close at the very end, strings skipped.
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0 && i + 1 < text.size()) {
            return std::string(text);
        }
    }
    return std::string(rtl::trimBlanks(text.substr(1, text.size() - 2)));
}

// Every loader reads all its catalog rows before it changes a dataset: a query that fails
// leaves the page as it was and not loaded, so the next visit reads it again, and no half
// of a page is left in the change log for a run to script as new objects.

void LoadTableColumns(TableDesign& design, fb::Connection& connection, bool viewMode) {
    const bool withRemark = !design.is_new && !viewMode;
    const fb::ResultSet remark =
        withRemark ? catalog::ReadByName(connection, kRemarkSql, design.table_name)
                   : fb::ResultSet();
    const fb::ResultSet columns = catalog::ReadByName(connection, kColumnSql, design.table_name);
    // Only a table's own script writes column types.
    const bool scripted = !viewMode && design.design_kind == DesignKind::Table;
    std::vector<std::string> computed;
    for (const fb::Row& row : columns.rows)
        if (scripted && !textOf(row, cComputed).empty()) computed.push_back(textOf(row, cComputed));
    const std::vector<std::optional<fb::FieldDef>> described =
        describedTypes(connection, design.table_name, computed);
    std::vector<bool> typed;
    std::size_t next = 0;
    for (const fb::Row& row : columns.rows)
        typed.push_back(scripted && !textOf(row, cComputed).empty() &&
                        computedTypeDeclared(row, described[next++]));
    if (withRemark) {
        design.table_remark =
            remark.rows.empty() ? std::string() : wholeTextOf(remark.rows.front(), 0);
        design.remark = design.table_remark;
        const int kind = remark.rows.empty() ? 0 : numberOf(remark.rows.front(), 1);
        design.temporary_rows = kind == 4 ? "PRESERVE" : kind == 5 ? "DELETE" : "";
    }
    for (std::size_t i = 0; i < columns.rows.size(); ++i)
        appendColumn(design, columns.rows[i], false, typed[i]);
    design.base_count = design.append_counter = design.dbc_field.recordCount();
    design.dbc_field.first();
    finishLoad(design, {&design.dbc_field});
}

void LoadViewColumns(TableDesign& design, fb::Connection& connection) {
    for (const fb::Row& row : catalog::ReadByName(connection, kColumnSql, design.table_name).rows)
        appendColumn(design, row, true);
    design.dbc_field.first();
    finishLoad(design, {&design.dbc_field});
}

void LoadIndexes(TableDesign& design, fb::Connection& connection) {
    if (design.index_loaded) return;
    struct Read {
        fb::Row row;
        std::vector<std::string> columns;
    };
    std::vector<Read> read;
    for (fb::Row& row : catalog::ReadByName(connection, kIndexSql, design.table_name).rows) {
        std::vector<std::string> columns = segments(connection, nameOf(row, 0));
        read.push_back({std::move(row), std::move(columns)});
    }
    design.index_loaded = true;
    for (const Read& index : read) {
        const fb::Row& row = index.row;
        const std::string constraint = nameOf(row, 1);
        const std::string name = constraint.empty() ? nameOf(row, 0) : constraint;
        const int master = design.AddNamedObject(DesignKind::Index, name);
        SetFields(design.dbc_index_m, master,
                  {{"type", fb::Value::text(textOf(row, 2))},
                   {"flag", fb::Value::integer(numberOf(row, 3))},
                   {"inactive", fb::Value::integer(numberOf(row, 4))},
                   {"sort", fb::Value::integer(numberOf(row, 5))},
                   {"index_name", fb::Value::text(nameOf(row, 0))},
                   {"expression", fb::Value::text(textOf(row, 6))}});
        for (std::size_t slot = 0; slot < index.columns.size(); ++slot)
            design.SetIndexColumn(name, static_cast<int>(slot), index.columns[slot]);
    }
    design.dbc_index_m.first();
    finishLoad(design, {&design.dbc_index_m, &design.dbc_index});
    followColumnRenames(design, DesignKind::Index);
}

void LoadForeignKeys(TableDesign& design, fb::Connection& connection) {
    if (design.fk_loaded) return;
    struct Read {
        fb::Row row;
        std::vector<std::string> columns, keys;
    };
    std::vector<Read> read;
    for (fb::Row& row : catalog::ReadByName(connection, kForeignKeySql, design.table_name).rows) {
        std::vector<std::string> columns = segments(connection, nameOf(row, 1));
        std::vector<std::string> keys = segments(connection, nameOf(row, 6));
        read.push_back({std::move(row), std::move(columns), std::move(keys)});
    }
    design.fk_loaded = true;
    for (const Read& key : read) {
        const std::string name = nameOf(key.row, 0);
        const int master = design.AddNamedObject(DesignKind::ForeignKey, name);
        SetFields(design.dbc_foreign_m, master,
                  {{"CONST_NAME_UQ", fb::Value::text(nameOf(key.row, 2))},
                   {"UPDATE_RULE", fb::Value::text(textOf(key.row, 3))},
                   {"DELETE_RULE", fb::Value::text(textOf(key.row, 4))},
                   {"KEY_TABLE", fb::Value::text(nameOf(key.row, 5))},
                   {"index_name", fb::Value::text(nameOf(key.row, 1))},
                   {"sort", fb::Value::integer(numberOf(key.row, 7))}});
        for (std::size_t slot = 0; slot < key.columns.size() && slot < key.keys.size(); ++slot)
            design.SetForeignKeyColumns(name, static_cast<int>(slot), key.columns[slot],
                                        key.keys[slot]);
    }
    design.dbc_foreign_m.first();
    finishLoad(design, {&design.dbc_foreign_m, &design.dbc_foreign});
    followColumnRenames(design, DesignKind::ForeignKey);
}

void LoadChecks(TableDesign& design, fb::Connection& connection) {
    if (design.check_loaded) return;
    const fb::ResultSet read = catalog::ReadByName(connection, kCheckSql, design.table_name);
    design.check_loaded = true;
    for (const fb::Row& row : read.rows) {
        const std::string name = nameOf(row, 0);
        const int master = design.AddNamedObject(DesignKind::Check, name);
        SetFields(design.dbc_check, master, {{"sql", fb::Value::text(textOf(row, 1))}});
    }
    design.dbc_check.first();
    finishLoad(design, {&design.dbc_check});
}

void LoadTriggers(TableDesign& design, fb::Connection& connection) {
    if (design.trigger_loaded) return;
    const fb::ResultSet read = catalog::ReadByName(connection, kTriggerSql, design.table_name);
    design.trigger_loaded = true;
    for (const fb::Row& row : read.rows) {
        const int master = design.AddNamedObject(DesignKind::Trigger, nameOf(row, 0));
        SetFields(design.dbc_trigger, master,
                  {{"event", fb::Value::integer(numberOf(row, 1))},
                   {"inactive", fb::Value::integer(numberOf(row, 2))},
                   {"postion", fb::Value::integer(numberOf(row, 3))},
                   {"sql", fb::Value::text(textOf(row, 4))}});
    }
    design.dbc_trigger.first();
    finishLoad(design, {&design.dbc_trigger});
}

void LoadWholeTable(TableDesign& design, fb::Connection& connection) {
    design.script_only = true;
    design.is_new = false;
    LoadTableColumns(design, connection);
    LoadIndexes(design, connection);
    LoadForeignKeys(design, connection);
    LoadChecks(design, connection);
    LoadTriggers(design, connection);
    design.FlagKeyColumns();
    // Scripted as a new table: the comment too is written.
    design.is_new = true;
    design.table_remark.clear();
}

void LoadTakenNames(TableDesign& design, fb::Connection& connection) {
    fb::Query query(&connection, kTakenNamesSql);
    query.setDialect(connection.databaseDialect());
    std::vector<std::string> names;
    for (const fb::Row& row : query.open().rows) names.push_back(nameOf(row, 0));
    design.taken_names = std::move(names);
}

void LoadDesign(TableDesign& design, fb::Connection& connection) {
    if (!design.script_only) LoadTakenNames(design, connection);
    switch (design.design_kind) {
        case DesignKind::Table:
            if (design.script_only) return LoadWholeTable(design, connection);
            LoadTableColumns(design, connection);
            LoadIndexes(design, connection);
            // The key flags are part of the loaded state, not an edit.
            design.FlagKeyColumns();
            design.dbc_field.mergeChangeLog();
            return;
        case DesignKind::Index:
            LoadTableColumns(design, connection);
            return LoadIndexes(design, connection);
        case DesignKind::ForeignKey:
            LoadTableColumns(design, connection);
            return LoadForeignKeys(design, connection);
        case DesignKind::View:
            if (design.is_new && !design.table_name.empty())
                return LoadTableColumns(design, connection, true);
            return LoadViewColumns(design, connection);
        case DesignKind::Check: return LoadChecks(design, connection);
        case DesignKind::Trigger: return LoadTriggers(design, connection);
    }
}
