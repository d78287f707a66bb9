// Completion fed from the catalog: the columns and parameters of one object (cached per
// database), and the database's object names given to the highlighter.
#include <algorithm>
#include <charconv>
#include <utility>

#include "foundation/catalog.h"
#include "foundation/database_rec.h"
#include "foundation/field_type.h"
#include "platform/fb/query.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"
#include "workbench/qt_text.h"
#include "workbench/sqledit/completion_lists.h"
#include "workbench/sqledit/sql_highlighter.h"

namespace {

// The name is cast so that a name longer than any identifier compares instead of failing.
constexpr const char* kColumnsSql =
    " select a.rdb$field_name field_name,  a.rdb$relation_name table_name, a.rdb$base_field "
    "base_field, b.RDB$FIELD_SUB_TYPE sub_type, a.RDB$DEFAULT_SOURCE default_value, "
    "b.RDB$FIELD_TYPE field_type, A.RDB$DESCRIPTION remark, A.RDB$NULL_FLAG can_null, "
    "b.RDB$CHARACTER_LENGTH field_length, b.RDB$FIELD_PRECISION field_prec , "
    "b.RDB$SEGMENT_LENGTH bolb_length,  b.RDB$FIELD_SCALE field_scale, b.RDB$COMPUTED_SOURCE "
    "computed_source,a.RDB$FIELD_POSITION pos   from rdb$relation_fields a   LEFT JOIN "
    "rdb$fields b   ON  a.RDB$FIELD_SOURCE=b.RDB$FIELD_NAME   WHERE a.RDB$SYSTEM_FLAG=0     "
    "AND a.RDB$RELATION_NAME=cast(:name as varchar(8191)) order by  a.RDB$FIELD_POSITION ";

// Parameters come in the order the database gives them, input and output alike.
constexpr const char* kParametersSql =
    " select a.RDB$PARAMETER_NAME field_name, RDB$PARAMETER_TYPE is_out, RDB$PROCEDURE_NAME "
    "table_name, b.RDB$FIELD_SUB_TYPE sub_type, a.RDB$DEFAULT_VALUE default_value, "
    "b.RDB$FIELD_TYPE field_type, b.RDB$DESCRIPTION remark, A.RDB$NULL_FLAG can_null, "
    "b.RDB$CHARACTER_LENGTH field_length, b.RDB$FIELD_PRECISION field_prec , "
    "b.RDB$SEGMENT_LENGTH bolb_length,  b.RDB$FIELD_SCALE field_scale, b.RDB$COMPUTED_SOURCE "
    "computed_source   from RDB$PROCEDURE_PARAMETERS a   LEFT JOIN rdb$fields b   ON  "
    "a.RDB$FIELD_SOURCE=b.RDB$FIELD_NAME   WHERE a.RDB$SYSTEM_FLAG=0     AND "
    "a.RDB$PROCEDURE_NAME=cast(:name as varchar(8191))  ";

constexpr const char* kTypeHintStart = "\\column{}\\color{clTeal}\\HINT{";

// Surrounding blanks are trimmed from the value's text, so a CHAR column's space padding never
// reaches a cache name, a type or a list entry.
std::string trimmed(const fb::Value& value) { return std::string(rtl::trimBlanks(value.toText())); }

// A blank or non-numeric text gives 0, because from_chars leaves n untouched when it fails; for
// example "  18 " becomes 18.
int number(const fb::Value& value) {
    std::string text = trimmed(value);
    int n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

// Escaping keeps every name on its own name=value line of the cache.
std::string escapedCacheName(std::string_view name) {
    // '%' is escaped too, so an escape in the key can't be confused with a name's own text: "A=B"
    // becomes "A%3DB" and "50%" becomes "50%25".
    std::string key;
    for (char c : name) {
        switch (c) {
            case '%':
                key += "%25";
                break;
            case '=':
                key += "%3D";
                break;
            case '\r':
                key += "%0D";
                break;
            case '\n':
                key += "%0A";
                break;
            default:
                key += c;
        }
    }
    return key;
}

// Only one leading '#' is removed, so "##T" becomes "#T".
std::string withoutHash(std::string name) {
    if (!name.empty() && name.front() == '#') name.erase(0, 1);
    return name;
}

// Only the name is escaped. The type follows it as written inside the hint markup, which the
// trailing "}" closes.
std::string entry(const std::string& name, const std::string& type) {
    return fromQString(EscapeCompletionMarkup(toQString(name))) + kTypeHintStart + type + "}";
}

// Entries are joined by '\r' with no separator at the end; ItemListFromText splits them on that
// character.
void appendEntry(std::string& text, const std::string& name, const std::string& type) {
    if (!text.empty()) text += '\r';
    text += entry(name, type);
}

// The true declared type: "NUMERIC(18,2)", "DOUBLE PRECISION", "BIGINT", "VARCHAR(40)".
std::string catalogItems(fb::Connection& connection, const std::string& name, bool columns) {
    // The columns flag picks table columns or procedure parameters. Both queries give the same
    // aliases, so one reading loop serves both.
    fb::ResultSet rows =
        catalog::ReadByName(connection, columns ? kColumnsSql : kParametersSql, name);
    // Field indexes are looked up by alias once, before the loop, not once per row.
    auto field = [&rows](const char* n) { return rows.fieldIndex(n); };
    const int fName = field("field_name"), fType = field("field_type"), fSub = field("sub_type"),
              fLength = field("field_length"), fPrec = field("field_prec"),
              fScale = field("field_scale");
    std::string text;
    // The type text is built from the numeric type codes in each row, and the trimmed field_name
    // goes in front of it.
    for (const fb::Row& row : rows.rows) {
        std::string type =
            FieldTypeText(number(row[fType]), number(row[fSub]), number(row[fLength]),
                          number(row[fPrec]), number(row[fScale]));
        appendEntry(text, trimmed(row[fName]), type);
    }
    return text;
}

// The table designer's rows carry their type as text, with the length and precision apart.
std::string designerItems(dataset::DataSet& rows) {
    std::string text;
    // This loop moves the designer data set's own cursor; the rows are read in the data set's
    // order.
    for (rows.first(); !rows.eof(); rows.next()) {
        std::string type = trimmed(rows.value("field_type"));
        std::string upper = rtl::upperAscii(type);
        // The test uses the upper-case copy, but the type is appended as written. For example
        // "numeric" with field_length 18 and field_prec 2 gives "numeric(18,2)"; other types get
        // no suffix.
        if (upper == "CHAR" || upper == "VARCHAR")
            type += "(" + trimmed(rows.value("field_length")) + ")";
        else if (upper == "NUMERIC")
            type += "(" + trimmed(rows.value("field_length")) + "," +
                    trimmed(rows.value("field_prec")) + ")";
        appendEntry(text, trimmed(rows.value("field_name")), type);
    }
    return text;
}

// This compares pointers with the registered records, so a pointer to a record no longer in
// DatabaseRecList loads nothing.
bool isRegistered(const Tdatabase_rec* rec) {
    const auto& list = DatabaseRecList();
    return std::any_of(list.begin(), list.end(),
                       [rec](const std::unique_ptr<Tdatabase_rec>& r) { return r.get() == rec; });
}

// A catalog data set that is not active adds no names and runs no query.
void collectIfOpen(Tdatabase_rec& rec, CatalogCategory category, QStringList& names) {
    dataset::DataSet& catalog = rec.dataset(category);
    if (catalog.active()) CollectObjectNames(catalog, names);
}

// The names arrive in three steps; the editor repaints once, after the last.
class QuietSyntax {
public:
    // std::exchange leaves onChanged null while this object lives, so the name setters below don't
    // each trigger a repaint.
    explicit QuietSyntax(SqlSyntax& syntax)
        : m_syntax(syntax), m_notify(std::exchange(syntax.onChanged, nullptr)) {}
    // The callback is put back before it is called, and it is called only if one was set, so the
    // editor is told once.
    ~QuietSyntax() {
        m_syntax.onChanged = std::move(m_notify);
        if (m_syntax.onChanged) m_syntax.onChanged();
    }
    // Copying is deleted because two copies would each restore and fire the callback.
    QuietSyntax(const QuietSyntax&) = delete;
    QuietSyntax& operator=(const QuietSyntax&) = delete;

private:
    SqlSyntax& m_syntax;
    std::function<void()> m_notify;
};

}  // namespace

// This builds the same key that BuildCompletionList stores under: upper case, one "#" removed,
// then escaped.
std::string CompletionCacheKey(std::string_view objectName) {
    return escapedCacheName(withoutHash(rtl::upperAscii(std::string(objectName))));
}

std::string BuildCompletionList(Tdatabase_rec* rec, const std::string& objectName, bool refresh,
                                dataset::DataSet* designerColumns, bool columns) {
    // A null record gives an empty list and touches no cache.
    if (!rec) return {};
    std::string name = rtl::upperAscii(objectName);
    // Looked up before the "#" goes, so a temporary table is read afresh every time.
    if (!refresh) {
        // An empty cached text counts as a miss, so an object with no items is queried again on
        // each request.
        std::string cached = rec->completion_cache.value(escapedCacheName(name));
        if (!cached.empty()) return cached;
    }
    name = withoutHash(name);
    // Without a connection the result is empty and nothing is cached, so a later call after
    // connecting queries again.
    if (!rec->connection.connected()) return {};
    // Designer rows take precedence over the catalog, and when they are used the columns flag has
    // no effect.
    std::string text = designerColumns ? designerItems(*designerColumns)
                                       : catalogItems(rec->connection, name, columns);
    // The result is stored even when empty, and it replaces any older entry for a refresh.
    rec->completion_cache.setValue(escapedCacheName(name), text);
    return text;
}

void CollectObjectNames(dataset::DataSet& catalog, QStringList& names) {
    // The obj_name field is required before the loop, so its index is fetched once.
    const int field = catalog.requireField("obj_name");
    dataset::ControlsDisabled quiet(catalog);
    // The bookmark puts the catalog's cursor back where it was after the walk. Names are appended
    // upper case, and duplicates are kept.
    dataset::DataSet::Bookmark here = catalog.bookmark();
    for (catalog.first(); !catalog.eof(); catalog.next())
        names.append(toQString(rtl::upperAscii(trimmed(catalog.value(field)))));
    catalog.gotoBookmark(here);
}

void LoadHighlighterNames(Tdatabase_rec* rec, CompletionLists* lists, bool addNewOld,
                          TSynSQLSyn* highlighter) {
    // Nothing is changed unless every pointer is set and the record is still registered.
    if (!rec || !lists || !highlighter || !isRegistered(rec)) return;
    SqlSyntax& syntax = highlighter->syntax();
    {
        QuietSyntax quiet(syntax);
        // Keywords are rebuilt first, so the name lists set below apply to the fresh keyword
        // table.
        ShowKeywordProblems(syntax.RebuildKeywords());
        QStringList names;
        collectIfOpen(*rec, CatalogCategory::Tables, names);
        collectIfOpen(*rec, CatalogCategory::Views, names);
        if (addNewOld)
            names << "NEW"
                  << "OLD";
        // Each setter takes a whole list, so names is cleared between the table, function and
        // procedure groups.
        syntax.setTableNames(names);
        names.clear();
        collectIfOpen(*rec, CatalogCategory::Functions, names);
        syntax.setFunctionNames(names);
        names.clear();
        collectIfOpen(*rec, CatalogCategory::Procedures, names);
        collectIfOpen(*rec, CatalogCategory::StoredPrograms, names);
        syntax.setProcedureNames(names);
    }
    // The block has closed by here, so the single change notice fires before the popup lists are
    // refilled from the highlighter's keywords.
    FillListsFromHighlighter(*lists, highlighter);
}
