// The editable rows of a tab bound to a table: key columns, opening, editing and saving.
#include "workbench/editable_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/catalog.h"
#include "platform/fb/connection.h"
#include "platform/fb/transaction_scope.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"
#include "platform/rtl/whole_number.h"
#include "workbench/script_runner.h"

namespace {

// Active indexes behind the table's primary-key and unique constraints. Constraints and their
// indexes are joined by the constraint's index name: an unnamed primary key's constraint
// (INTEG_n) and index (RDB$PRIMARYn) have different names.
constexpr const char* kKeyIndexSql =
    "select a.rdb$index_name, b.rdb$constraint_type, a.rdb$unique_flag from rdb$indices a "
    "join rdb$relation_constraints b on b.rdb$index_name = a.rdb$index_name "
    "and b.rdb$relation_name = a.rdb$relation_name "
    "where a.rdb$relation_name = :table_name "
    "and (b.rdb$constraint_type like '%PRIMARY%' or b.rdb$constraint_type like '%UNIQUE%') "
    "and coalesce(a.rdb$index_inactive, 0) <> 1";

constexpr const char* kKeySegmentsSql =
    "select rdb$field_name field_name from rdb$index_segments "
    "where rdb$index_name = :index_name order by rdb$field_position";

// A catalog name: a blank that begins it is part of it.
std::string catalogName(const fb::Value& value) {
    return std::string(rtl::cutPadding(value.text()));
}


// --- detecting the table of a select ---

class SelectWalker {
public:
    SelectWalker(std::string_view text, TSQLDialect dialect) : m_text(text), m_dialect(dialect) {}

    std::string tableName() {
        bool afterFrom = false;
        int depth = 0;
        while (m_at < m_text.size()) {
            std::string word;
            bool quoted = false;
            if (!nextWord(depth, word, quoted)) continue;
            if (depth != 0) continue;
            if (afterFrom) return quoted ? word : rtl::upperAscii(word);
            afterFrom = !quoted && rtl::sameAsciiNoCase(word, "from");
        }
        return {};
    }

private:
    bool identifierChar(char c) const {
        return IsIdentifierChar(m_dialect, static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    bool startsWith(std::string_view prefix) const {
        return m_text.substr(m_at).starts_with(prefix);
    }

    void skipPast(std::string_view end) {
        const std::size_t found = m_text.find(end, m_at);
        m_at = found == std::string_view::npos ? m_text.size() : found + end.size();
    }

    // A quoted text up to its closing quote; a doubled quote stands for one.
    std::string quotedText(char quote) {
        std::string text;
        ++m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c != quote) {
                text += c;
            } else if (m_at < m_text.size() && m_text[m_at] == quote) {
                text += quote;
                ++m_at;
            } else {
                break;
            }
        }
        return text;
    }

    // One step: a word (true), or a parenthesis, string, comment or other character (false).
    bool nextWord(int& depth, std::string& word, bool& quoted) {
        const char c = m_text[m_at];
        if (identifierChar(c)) {
            const std::size_t start = m_at;
            while (m_at < m_text.size() && identifierChar(m_text[m_at])) ++m_at;
            word = std::string(m_text.substr(start, m_at - start));
            return true;
        }
        if (c == '"') {
            word = quotedText('"');
            quoted = true;
            return true;
        }
        if (c == '\'') {
            quotedText('\'');
        } else if (startsWith("--")) {
            skipPast("\n");
        } else if (startsWith("/*")) {
            skipPast("*/");
        } else {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            ++m_at;
        }
        return false;
    }

    std::string_view m_text;
    TSQLDialect m_dialect;
    std::size_t m_at = 0;
};

}  // namespace

std::string DetectTableName(std::string_view text, TSQLDialect dialect) {
    return SelectWalker(text, dialect).tableName();
}

// --- typed values ---

namespace {

// The database's words for a text bound to a number it cannot read ("inf") or hold ("1e999"),
// so that such a refusal reads as the database's own do.
constexpr const char* kBoundTextError = "Dynamic SQL Error\n-SQL error code = -303\n-";
std::string conversionError(const std::string& text) {
    return kBoundTextError + ("conversion error from string \"" + text + "\"");
}
const std::string kOutOfRange = std::string(kBoundTextError) +
                                "arithmetic exception, numeric overflow, or string truncation\n"
                                "-numeric value is out of range";

// A column of whole numbers that SQL reads "1.5" into by rounding, which a typed cell must not
// do unseen. NUMERIC and DECIMAL of scale 0 share the types but do round, as SQL does.
bool integerColumn(const fb::FieldDef& field) {
    return field.scale == 0 && field.subType == 0 &&
           (field.type == fb::DataType::Smallint || field.type == fb::DataType::Integer ||
            field.type == fb::DataType::Bigint);
}

bool floatColumn(const fb::FieldDef& field) {
    return field.type == fb::DataType::Double || field.type == fb::DataType::Float;
}

// A typed number read as the database reads a literal: spaces around it, a sign, digits with
// at most one point, an exponent. One value text of each kind, or a refusal.
struct TypedNumber {
    fb::Value value;
    std::string refusal;
};

// A text for a column of whole numbers: a whole number the type holds goes as that number
// ("1.0", "1e2", " 7 ", "-0" as SQL reads them); one with a fraction, or past the type's
// range, is refused. Nullopt when the text is no decimal number, for the database to read.
std::optional<TypedNumber> wholeNumber(const std::string& typed, const fb::FieldDef& field) {
    using Kind = rtl::WholeNumber::Kind;
    const rtl::WholeNumber read = rtl::ReadWholeNumber(rtl::trimSpaces(typed));
    if (read.kind == Kind::NoNumber) return std::nullopt;
    if (read.kind == Kind::Fraction)
        return TypedNumber{fb::Value::text(typed), conversionError(typed)};
    const std::int64_t limit = field.type == fb::DataType::Smallint  ? INT16_MAX
                               : field.type == fb::DataType::Integer ? INT32_MAX
                                                                     : INT64_MAX;
    if (read.kind == Kind::PastRange || read.value > limit || read.value < -limit - 1)
        return TypedNumber{fb::Value::text(typed), kOutOfRange};
    return TypedNumber{fb::Value::integer(read.value), {}};
}

// The digits read here, correctly rounded, go as a double: the database's own reading of a
// float text is not exact to the last bit and refuses what lies below 1e-307. What no
// double holds (an infinity, not-a-number, past the type's range) is refused, as SQL refuses
// the same literal.
std::optional<TypedNumber> floatNumber(const std::string& typed, const fb::FieldDef& field) {
    std::string_view text = rtl::trimSpaces(typed);
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
    double number = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || stop != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return TypedNumber{fb::Value::text(typed), kOutOfRange};
    if (error != std::errc() || !std::isfinite(number))
        return TypedNumber{fb::Value::text(typed), conversionError(typed)};
    if (field.type == fb::DataType::Float && std::fabs(number) > std::numeric_limits<float>::max())
        return TypedNumber{fb::Value::text(typed), kOutOfRange};
    return TypedNumber{fb::Value::real(number), {}};
}

std::optional<TypedNumber> typedNumber(const std::string& text, const fb::FieldDef& field) {
    if (integerColumn(field)) return wholeNumber(text, field);
    if (floatColumn(field)) return floatNumber(text, field);
    return std::nullopt;
}

}  // namespace

fb::Value CellValue(const std::string& text, const fb::FieldDef& field) {
    if (text.empty()) return {};
    if (const std::optional<TypedNumber> number = typedNumber(text, field)) return number->value;
    // NUMERIC and DECIMAL of scale 0: a whole number goes as one, any other text is rounded
    // by the database to the column's scale.
    if (field.scale == 0 &&
        (field.type == fb::DataType::Smallint || field.type == fb::DataType::Integer ||
         field.type == fb::DataType::Bigint)) {
        std::int64_t number = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && stop == text.data() + text.size())
            return fb::Value::integer(number);
    }
    return fb::Value::text(text);
}

std::string CellValueRefusal(const fb::FieldDef& field, const fb::Value& value) {
    if (value.kind() != fb::Value::Kind::Text) return {};
    const std::optional<TypedNumber> number = typedNumber(value.text(), field);
    return number ? number->refusal : std::string();
}

EditableData::EditableData() : m_keys(false), m_computed(false), m_provider("prd_M", &m_select) {
    m_select.setParamCheck(false);  // the user's select goes to the database as written
    m_rows.setProvider(&m_provider);
    m_rows.setValueCheck(&CellValueRefusal);
}

void EditableData::setConnection(fb::Connection* connection) {
    if (connection == m_connection) return;
    m_rows.close();
    m_connection = connection;
    m_select.setConnection(connection);
    m_keysTable.reset();  // another database: its catalog decides the keys
}

fb::Connection& EditableData::requireConnection() const {
    if (!m_connection || !m_connection->connected()) throw SystemInfoLostError();
    return *m_connection;
}

void EditableData::SetEditTable(std::string_view table) {
    // Trailing blanks only: " LEAD" is another table than LEAD.
    const std::string_view name = rtl::trimTrailingBlanks(table);
    if (name == m_table) return;
    m_table = name;
    LoadKeyFields();
}

// --- key columns ---

void EditableData::LoadKeyFields() {
    m_keyFound = false;
    dataset::ControlsDisabled frozen(m_rows);
    m_rows.close();
    m_keys.clear();
    m_computed.clear();
    m_keysTable.reset();
    if (m_table.empty()) return;
    fb::Connection& connection = requireConnection();
    readColumns(connection);
    const std::string index = keyIndexName(connection);
    if (!index.empty()) {
        m_keyFound = true;
        readKeySegments(connection, index);
    }
    m_keysTable = m_table;
}

void EditableData::readColumns(fb::Connection& connection) {
    for (const catalog::Column& column :
         catalog::TableColumns(connection, m_table, catalog::ColumnOrder::ByPosition)) {
        m_keys.setValue(column.name, "N");
        if (column.computedBy) m_computed.setValue(column.name, "Y");
    }
}

// The primary key's index, else the last unique one in the order the catalog gives them.
std::string EditableData::keyIndexName(fb::Connection& connection) {
    fb::Query query(&connection, kKeyIndexSql);
    query.params().byName("table_name").setValue(fb::Value::text(m_table));
    std::string unique;
    for (const fb::Row& row : query.open().rows) {
        if (rtl::upperAscii(row[1].text()).find("PRIMARY") != std::string::npos)
            return catalogName(row[0]);
        if (row[2].toText() == "1") unique = catalogName(row[0]);
    }
    return unique;
}

void EditableData::readKeySegments(fb::Connection& connection, const std::string& index) {
    fb::Query query(&connection, kKeySegmentsSql);
    query.params().byName("index_name").setValue(fb::Value::text(index));
    for (const fb::Row& row : query.open().rows) m_keys.setValue(catalogName(row[0]), "Y");
}

// --- opening ---

bool EditableData::OpenEditableData(const std::string& selectText,
                                    const AskTableName& askTableName) {
    // The detected name is read as SQL reads it (unquoted upper-cased, quoted exact), so it is
    // compared exactly: "Item" and ITEM are two tables, and rows of one must not be saved
    // into the other.
    const std::string detected = DetectTableName(selectText);
    if (detected != m_table) {
        const std::string answer = askTableName ? askTableName(detected) : detected;
        if (rtl::trimBlanks(answer).empty()) return false;
        // A typed answer loses the blanks around it; the detected name, taken as offered, is
        // read from SQL and keeps a leading one (" ITEM" and ITEM are two tables).
        SetEditTable(answer == detected ? std::string_view(detected) : rtl::trimBlanks(answer));
    }
    // Keys that failed to load, or were read from another database, are read again.
    if (m_keysTable != m_table) LoadKeyFields();
    fb::Connection& connection = requireConnection();
    dataset::ControlsDisabled frozen(m_rows);
    // The opening reads in a transaction of its own, rolled back however the opening ends.
    BeginWork(&connection);
    fb::TransactionScope work(connection);
    m_rows.close();
    m_rows.setReadOnly(false);
    m_select.setSql(selectText);
    m_select.setDialect(connection.databaseDialect());
    m_rows.open();
    m_rows.resetFieldFlags();
    setApplyFlags();
    m_rows.setUpdateTable(m_table);
    m_rows.setUpdateMode(dataset::UpdateMode::WhereAll);
    m_rows.setReadOnly(true);
    return true;
}

// A field of the select that is a column of the bound table, by its origin, so an expression
// aliased like a column is not taken for it.
bool EditableData::tableColumn(int field) const {
    const fb::FieldDef& def = m_rows.fieldDef(field);
    return !def.relation.empty() && def.relation == m_table && m_keys.contains(def.field);
}

bool EditableData::editableField(int field) const {
    return m_rows.active() && field >= 0 && field < m_rows.fieldCount() && tableColumn(field) &&
           !m_computed.contains(m_rows.fieldDef(field).field);
}

// Key columns find the row when the table has a key; without one every column must, and a
// statement that then meets several equal rows is refused by the apply. Blobs cannot be
// compared, and fields that are not stored columns of the table are never written.
void EditableData::setApplyFlags() {
    for (int field = 0; field < m_rows.fieldCount(); ++field) {
        dataset::FieldFlags& flags = m_rows.fieldFlags(field);
        const fb::FieldDef& def = m_rows.fieldDef(field);
        const bool blob = def.type == fb::DataType::Blob || def.type == fb::DataType::Memo;
        flags.inKey = false;
        if (!editableField(field)) {
            flags.inUpdate = false;
            flags.inWhere = false;
            flags.readOnly = true;
            continue;
        }
        const bool key = m_keys.value(def.field) == "Y";
        flags.inUpdate = true;
        flags.inWhere = (key || !m_keyFound) && !blob;
        flags.readOnly = false;
    }
}

// --- editing ---

void EditableData::makeWritable() {
    if (!m_rows.active()) throw SystemInfoLostError();
    m_rows.setReadOnly(false);
}

void EditableData::AppendRow() {
    makeWritable();
    m_rows.append();
}

bool EditableData::AppendPastLast() {
    if (!m_rows.active() || m_rows.readOnly()) return false;
    if (m_rows.state() == dataset::State::Insert) {
        bool empty = true;
        for (int field = 0; field < m_rows.fieldCount() && empty; ++field)
            empty = m_rows.value(field).isNull();
        if (empty) return false;
    }
    AppendRow();
    return true;
}

void EditableData::InsertRow() {
    makeWritable();
    m_rows.insert();
}

void EditableData::EditRow() {
    makeWritable();
    m_rows.edit();
}

void EditableData::DeleteRows(std::vector<int> recNos) {
    makeWritable();
    // From the last row up, so the positions of those still to delete stay where they were.
    std::sort(recNos.begin(), recNos.end(), std::greater<>());
    recNos.erase(std::unique(recNos.begin(), recNos.end()), recNos.end());
    dataset::ControlsDisabled frozen(m_rows);
    for (int recNo : recNos) {
        if (recNo < 1 || recNo > m_rows.recordCount()) continue;
        m_rows.setRecNo(recNo);
        m_rows.remove();
    }
}

bool EditableData::hasChanges() const {
    if (!m_rows.active()) return false;
    if (m_rows.changeCount() > 0 || m_rows.state() == dataset::State::Insert) return true;
    if (m_rows.state() != dataset::State::Edit) return false;
    // A row is only logged once its edit is posted; until then it counts as changed when a
    // value differs from what the row held, so an edit that changed nothing is no change.
    for (int field = 0; field < m_rows.fieldCount(); ++field)
        if (m_rows.value(field) != m_rows.oldValue(field)) return true;
    return false;
}

void EditableData::Save() {
    fb::Connection& connection = requireConnection();
    if (connection.inTransaction()) throw TransactionBusyError();
    m_rows.applyUpdates(connection, connection.databaseDialect(), dataset::RefusedRow::Named);
    m_rows.setReadOnly(true);
}

void EditableData::CancelChanges() {
    if (!m_rows.active()) return;
    m_rows.cancelUpdates();
    m_rows.mergeChangeLog();
    m_rows.setReadOnly(true);
}

bool EditableData::UndoLastChange() { return m_rows.active() && m_rows.undoLastChange(); }
