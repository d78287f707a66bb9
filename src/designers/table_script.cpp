// DDL generation of the table designer, one writer per page.
#include "designers/table_script.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "designers/trigger_events.h"
#include "foundation/ddl_text.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/sql_lexis.h"
#include "platform/rtl/text_trim.h"

namespace {

constexpr int kDefaultSegmentSize = 80;

using Lines = std::vector<std::string>;

std::string trimmed(std::string_view text) { return std::string(rtl::trimBlanks(text)); }
std::string upper(const std::string& text) { return rtl::upperAscii(trimmed(text)); }

// A typed type as SQL reads it: upper case but inside double quotes, where a domain's name is
// written as it is ("d_lower" is not D_LOWER).
std::string typedTypeText(const std::string& text) {
    std::string out = trimmed(text);
    bool quoted = false;
    for (char& c : out) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted)
            c = rtl::asciiUpper(c);
    }
    return out;
}

bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

std::string joinLines(const Lines& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

std::string quotedText(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// One delta row's old and new values by field name: a field without a new value keeps its
// old one; an inserted row has only new values.
class RowValues {
public:
    RowValues(const dataset::DataSet& data, const dataset::DeltaRow& row)
        : m_data(data), m_row(row) {}

    dataset::UpdateStatus status() const { return m_row.status; }
    std::string oldText(const std::string& field) const {
        return m_row.oldValues.empty() ? std::string()
                                       : TrimmedText(m_row.oldValues[index(field)]);
    }
    std::string newText(const std::string& field) const { return TrimmedText(newValue(field)); }
    // Names keep a blank that begins them; texts such as comments are kept whole.
    std::string oldName(const std::string& field) const {
        return m_row.oldValues.empty() ? std::string() : NameText(m_row.oldValues[index(field)]);
    }
    std::string newName(const std::string& field) const { return NameText(newValue(field)); }
    std::string oldWhole(const std::string& field) const {
        return m_row.oldValues.empty() ? std::string() : m_row.oldValues[index(field)].toText();
    }
    std::string newWhole(const std::string& field) const { return newValue(field).toText(); }
    int oldInt(const std::string& field) const {
        return m_row.oldValues.empty() ? 0 : WholeNumber(m_row.oldValues[index(field)]);
    }
    int newInt(const std::string& field) const { return WholeNumber(newValue(field)); }
    std::optional<int> newSize(const std::string& field) const {
        const fb::Value v = newValue(field);
        return v.isNull() ? std::nullopt : std::optional<int>(WholeNumber(v));
    }
    std::optional<int> oldSize(const std::string& field) const {
        if (m_row.oldValues.empty() || m_row.oldValues[index(field)].isNull()) return {};
        return WholeNumber(m_row.oldValues[index(field)]);
    }
    double newReal(const std::string& field) const { return realOf(newValue(field)); }
    double oldReal(const std::string& field) const {
        return m_row.oldValues.empty() ? 0 : realOf(m_row.oldValues[index(field)]);
    }

private:
    int index(const std::string& field) const { return m_data.requireField(field); }
    fb::Value newValue(const std::string& field) const {
        const int i = index(field);
        if (m_row.newValues[i]) return *m_row.newValues[i];
        return m_row.oldValues.empty() ? fb::Value() : m_row.oldValues[i];
    }
    static double realOf(const fb::Value& v) {
        return v.kind() == fb::Value::Kind::Float ? v.real() : WholeNumber(v);
    }

    const dataset::DataSet& m_data;
    const dataset::DeltaRow& m_row;
};

bool isPrefixAndDigits(std::string_view name, std::string_view prefix) {
    return name.size() > prefix.size() && name.starts_with(prefix) &&
           std::all_of(name.begin() + prefix.size(), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// A constraint the database named itself (INTEG_ and digits) is added again without a name;
// INTEG_MINE is a user's name.
bool isUnnamedConstraint(const std::string& name) { return isPrefixAndDigits(name, "INTEG_"); }

// The index the server names for a key that names none (RDB$PRIMARYn, RDB$FOREIGNn, RDB$n);
// RDB$PK_C_IDX is a name the user gave.
bool isServerIndexName(const std::string& name) {
    return isPrefixAndDigits(name, "RDB$") || isPrefixAndDigits(name, "RDB$PRIMARY") ||
           isPrefixAndDigits(name, "RDB$FOREIGN");
}

// The common state of the writers.
class Writer {
public:
    explicit Writer(const TableDesign& design) : m_design(design) {
        if (!design.table_name.empty()) m_table = name(design.table_name);
    }

    std::string name(const std::string& text) const {
        return ObjectNameInDialectSql(text, m_design.dialect);
    }
    // A key named before the new table had a name takes the table's name now.
    std::string objectName(const std::string& text) const {
        return name(m_design.NameAfterTable(text));
    }
    std::string nameList(const std::vector<std::string>& names) const {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : ",") + name(n);
        return out;
    }

    // A key keeps an index name of its own, or a descending index, through USING. Only the
    // index page's names take a new table's name.
    std::string usingIndex(const std::string& constraint, const std::string& index, int sort,
                           bool indexPage) const {
        const bool ownName = !index.empty() && index != constraint && !isServerIndexName(index);
        if (!ownName && sort != 1) return {};
        const std::string& used = ownName ? index : constraint;
        return std::string(" USING") + (sort == 1 ? " DESC" : "") + " INDEX " +
               (indexPage ? objectName(used) : name(used));
    }

    // Statements that remove objects: they run before the column statements, which they
    // could otherwise block (a column in an index or a key cannot be dropped or changed).
    const Lines& drops() const { return m_drops; }

protected:
    const TableDesign& m_design;
    std::string m_table;
    Lines m_drops;
};

// A column list (a change marker) under the columns' new names.
std::string withRenames(const std::string& columns,
                        const std::map<std::string, std::string>& renames) {
    if (renames.empty()) return columns;
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = columns.find(',', start);
        const std::string column = columns.substr(start, end - start);
        auto renamed = renames.find(column);
        out += renamed == renames.end() ? column : renamed->second;
        if (end == std::string::npos) return out;
        out += ',';
        start = end + 1;
    }
}

// Just past the quoted name that starts at i, with the name it holds; npos when left open.
std::size_t quotedNameEnd(std::string_view text, std::size_t i, std::string& name) {
    for (std::size_t k = i + 1; k < text.size(); ++k) {
        if (text[k] != '"') {
            name += text[k];
        } else if (k + 1 < text.size() && text[k + 1] == '"') {
            name += '"';
            ++k;
        } else {
            return k + 1;
        }
    }
    return std::string_view::npos;
}

// The names an expression uses, as SQL reads them: a word upper-cased, a quoted name (dialect
// 3; dialect 1 reads double quotes as a string) as it stands. Strings, comments and numbers
// are skipped; a word that names no column is harmless to those who look names up.
std::set<std::string> namesIn(std::string_view text, int dialect) {
    constexpr auto npos = std::string_view::npos;
    std::set<std::string> names;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t after = rtl::skipSqlComment(text, i);
        if (after == i && text[i] == '"' && dialect >= 3) {
            std::string quoted;
            after = quotedNameEnd(text, i, quoted);
            names.insert(quoted);
        } else if (after == i) {
            after = rtl::skipSqlQuoted(text, i);
        }
        if (after == npos) break;
        if (after != i) {
            i = after;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && rtl::isSqlWordChar(text[end])) ++end;
        if (end > i && !(text[i] >= '0' && text[i] <= '9'))
            names.insert(rtl::upperAscii(std::string(text.substr(i, end - i))));
        i = std::max(end, i + 1);
    }
    return names;
}

// --- columns ---

// What the catalog holds of a column beyond the grid's type (the hidden fields of dbc_field);
// empty for a column the user added. `domain` is set while the column's type is its domain.
struct CatalogDetails {
    std::string domain, charset, collation, bounds, identity, notNullName;
    bool typedComputed = false;
};

struct ColumnState {
    std::string name, type, null, def, computed, desc;
    CatalogDetails details;
};

template <typename Text>
CatalogDetails catalogDetails(Text text, bool typedComputed) {
    const std::string domain = text("field_domain");
    return {domain.empty() || text("field_type") != domain ? std::string() : domain,
            text("field_charset"), text("field_collate"), text("field_bounds"),
            text("field_identity"), text("field_null_name"), typedComputed};
}

ColumnState oldColumn(const RowValues& v) {
    return {v.oldName("field_name"),
            ColumnTypeText(v.oldText("field_type"), v.oldSize("field_length").value_or(-1),
                           v.oldSize("field_prec").value_or(-1)),
            v.oldText("field_null"), v.oldText("field_default"), v.oldText("computed"),
            v.oldWhole("field_desc"),
            catalogDetails([&v](const char* f) { return v.oldName(f); },
                           v.oldInt("computed_typed") == 1)};
}

ColumnState newColumn(const RowValues& v) {
    return {v.newName("field_name"),
            ColumnTypeText(v.newText("field_type"), v.newSize("field_length").value_or(-1),
                           v.newSize("field_prec").value_or(-1)),
            v.newText("field_null"), v.newText("field_default"), v.newText("computed"),
            v.newWhole("field_desc"),
            catalogDetails([&v](const char* f) { return v.newName(f); },
                           v.newInt("computed_typed") == 1)};
}

// A TYPE statement is written for a column whose type or domain changed, or that is computed
// no more.
bool writesType(const ColumnState& was, const ColumnState& now) {
    const bool typeChanged = now.type != was.type || now.details.domain != was.details.domain;
    return now.computed.empty() && (typeChanged || !was.computed.empty()) && !now.type.empty();
}

// The columns, under their new names, whose type the script changes.
std::set<std::string> retypedColumns(const TableDesign& design) {
    std::set<std::string> names;
    const dataset::DataSet& d = design.dbc_field;
    for (const dataset::DeltaRow& delta : d.delta()) {
        if (delta.status != dataset::UpdateStatus::usModified) continue;
        const RowValues v(d, delta);
        const ColumnState was = oldColumn(v), now = newColumn(v);
        if (!now.name.empty() && writesType(was, now)) names.insert(now.name);
    }
    return names;
}

bool holdsAny(const std::vector<std::string>& columns, const std::set<std::string>& names) {
    return std::any_of(columns.begin(), columns.end(),
                       [&](const std::string& column) { return names.count(column) > 0; });
}

// A row the change log leaves as it is, read as a delta row that changes nothing.
dataset::DeltaRow standingRow(const dataset::DataSet& data, int recNo) {
    dataset::DeltaRow row;
    for (int field = 0; field < data.fieldCount(); ++field)
        row.oldValues.push_back(data.valueAt(recNo, field));
    row.newValues.resize(row.oldValues.size());
    return row;
}

// --- the order of the column statements ---

// What one changed column asks of the table: its names before and after the run ("" for none:
// an added column has no old name, a dropped or unnamed one no new name), and, when its
// computed expression is new (an added computed column, a changed COMPUTED BY), the other
// columns of the script that expression uses, under their new names.
struct ColumnEdit {
    dataset::UpdateStatus status = dataset::UpdateStatus::usUnmodified;
    std::string was, now;
    std::set<std::string> uses;
};

// A drop, an add, a rename from one name to another, or a column's other changes, written
// under its new name.
struct ColumnStep {
    enum class Kind : std::uint8_t { Drop, Add, Rename, Change };
    Kind kind = Kind::Change;
    std::size_t edit = 0;
    std::string from, to;
};

// The steps in the order the edits were made, except that a step waits while what it needs is
// not there yet: an add or a rename a name another column still holds, a change its column's
// new name, a new computed expression the columns it uses under their new names. Renames that
// wait for each other in a ring pass through a free temporary name. What can never be ready
// (a name no column gives up, computed columns using each other) is written where it stands,
// and the server says why it refuses it.
class ColumnSchedule {
public:
    using Status = dataset::UpdateStatus;

    // `standing`: the names the table's columns have before the run.
    ColumnSchedule(const std::vector<ColumnEdit>& edits, std::multiset<std::string> standing)
        : m_edits(edits), m_standing(std::move(standing)) {
        for (std::size_t i = 0; i < edits.size(); ++i) {
            const ColumnEdit& e = edits[i];
            m_current.push_back(e.status == Status::usInserted ? std::string() : e.was);
            if (e.status == Status::usDeleted) {
                m_pending.push_back({ColumnStep::Kind::Drop, i, e.was, {}});
                continue;
            }
            if (e.now.empty()) continue;
            m_ownerOf.emplace(e.now, i);
            if (e.status == Status::usInserted) {
                m_pending.push_back({ColumnStep::Kind::Add, i, {}, e.now});
                continue;
            }
            if (e.was != e.now) m_pending.push_back({ColumnStep::Kind::Rename, i, e.was, e.now});
            m_pending.push_back({ColumnStep::Kind::Change, i, {}, e.now});
        }
    }

    std::vector<ColumnStep> steps() {
        while (!m_pending.empty()) {
            auto next = std::find_if(m_pending.begin(), m_pending.end(),
                                     [this](const ColumnStep& s) { return ready(s); });
            if (next == m_pending.end() && passRingThroughTemporaryName()) continue;
            if (next == m_pending.end()) next = m_pending.begin();
            take(*next);
            m_pending.erase(next);
        }
        return std::move(m_done);
    }

private:
    bool free(const std::string& name) const { return m_standing.count(name) == 0; }

    // Each name the expression uses is held by the column that has it after the run.
    bool usesStand(std::size_t edit) const {
        return std::all_of(m_edits[edit].uses.begin(), m_edits[edit].uses.end(),
                           [this](const std::string& n) {
                               auto owner = m_ownerOf.find(n);
                               return owner == m_ownerOf.end() || m_current[owner->second] == n;
                           });
    }

    bool ready(const ColumnStep& s) const {
        switch (s.kind) {
            case ColumnStep::Kind::Drop: return true;
            case ColumnStep::Kind::Add: return free(s.to) && usesStand(s.edit);
            case ColumnStep::Kind::Rename: return free(s.to);
            case ColumnStep::Kind::Change:
                return m_current[s.edit] == s.to && usesStand(s.edit);
        }
        return true;
    }

    void take(const ColumnStep& s) {
        if (auto held = m_standing.find(s.from); !s.from.empty() && held != m_standing.end())
            m_standing.erase(held);
        if (s.kind == ColumnStep::Kind::Add || s.kind == ColumnStep::Kind::Rename)
            m_standing.insert(s.to);
        if (s.kind != ColumnStep::Kind::Change)
            m_current[s.edit] = s.kind == ColumnStep::Kind::Drop ? std::string() : s.to;
        m_done.push_back(s);
    }

    // The pending rename, if any, of the column that holds the name now.
    const ColumnStep* renameOfHolder(const std::string& name) const {
        for (const ColumnStep& s : m_pending)
            if (s.kind == ColumnStep::Kind::Rename && m_current[s.edit] == name) return &s;
        return nullptr;
    }

    // The first rename whose name is held by a column that waits, through others, for this
    // one's name moves aside first: the ring can then turn.
    bool passRingThroughTemporaryName() {
        for (ColumnStep& s : m_pending) {
            if (s.kind != ColumnStep::Kind::Rename) continue;
            const ColumnStep* holder = renameOfHolder(s.to);
            for (std::size_t hops = 0; holder && holder != &s && hops < m_pending.size(); ++hops)
                holder = renameOfHolder(holder->to);
            if (holder != &s) continue;
            const std::string temporary = temporaryName(s.from);
            take({ColumnStep::Kind::Rename, s.edit, s.from, temporary});
            s.from = temporary;
            return true;
        }
        return false;
    }

    // Free in the table before and after the run and during it, letter case aside.
    std::string temporaryName(const std::string& column) const {
        return UniqueName("TMP_" + column, [this](const std::string& candidate) {
            auto same = [&](const std::string& n) { return rtl::sameAsciiNoCase(n, candidate); };
            return std::any_of(m_standing.begin(), m_standing.end(), same) ||
                   std::any_of(m_edits.begin(), m_edits.end(), [&](const ColumnEdit& e) {
                       return same(e.was) || same(e.now);
                   });
        });
    }

    const std::vector<ColumnEdit>& m_edits;
    std::multiset<std::string> m_standing;
    std::vector<std::string> m_current;  // each edit's column's name at this point of the run
    std::map<std::string, std::size_t> m_ownerOf;  // new name -> its edit
    std::vector<ColumnStep> m_pending;
    std::vector<ColumnStep> m_done;
};

class ColumnWriter : public Writer {
public:
    using Writer::Writer;

    std::string write() {
        const dataset::DataSet& d = m_design.dbc_field;
        std::vector<dataset::DeltaRow> deltas = d.delta();
        if (deltas.empty()) {
            tableComment();
            return joinLines(m_lines);
        }
        if (m_design.is_new)
            std::stable_sort(deltas.begin(), deltas.end(), [&](const auto& a, const auto& b) {
                return RowValues(d, a).newReal("field_pos") < RowValues(d, b).newReal("field_pos");
            });
        const std::vector<ColumnEdit> edits = columnEdits(deltas);
        const std::vector<ColumnStep> steps = ColumnSchedule(edits, standingNames(edits)).steps();
        for (const ColumnStep& step : steps) write(step, RowValues(d, deltas[step.edit]));
        if (m_design.is_new)
            m_moves = positionMoves(addedNames(steps, edits), newNames(deltas));
        else
            positions(deltas, addedNames(steps, edits));
        return finish();
    }

private:
    std::vector<ColumnEdit> columnEdits(const std::vector<dataset::DeltaRow>& deltas) const {
        std::vector<ColumnEdit> edits;
        for (const dataset::DeltaRow& delta : deltas) {
            const RowValues v(m_design.dbc_field, delta);
            const ColumnState was = oldColumn(v), now = newColumn(v);
            ColumnEdit edit{v.status(), was.name, now.name, {}};
            if (v.status() == dataset::UpdateStatus::usDeleted) edit.now.clear();
            if (v.status() == dataset::UpdateStatus::usInserted) edit.was.clear();
            if (!now.computed.empty() && (v.status() == dataset::UpdateStatus::usInserted ||
                                          now.computed != was.computed))
                edit.uses = namesIn(now.computed, m_design.dialect);
            edits.push_back(std::move(edit));
        }
        // Only the columns of the script are waited for; the others stand all along.
        for (ColumnEdit& edit : edits)
            std::erase_if(edit.uses, [&](const std::string& n) {
                return n == edit.now ||
                       std::none_of(edits.begin(), edits.end(),
                                    [&](const ColumnEdit& other) { return other.now == n; });
            });
        return edits;
    }

    // The names the table's columns have before the run: the grid's names but for those the
    // edits give, and the names the edits take away.
    std::multiset<std::string> standingNames(const std::vector<ColumnEdit>& edits) const {
        std::multiset<std::string> names;
        for (int r = 1; r <= m_design.dbc_field.recordCount(); ++r)
            if (std::string column = NameAt(m_design.dbc_field, r, "field_name"); !column.empty())
                names.insert(std::move(column));
        for (const ColumnEdit& edit : edits) {
            if (auto given = names.find(edit.now); !edit.now.empty() && given != names.end())
                names.erase(given);
            if (!edit.was.empty()) names.insert(edit.was);
        }
        return names;
    }

    static std::vector<std::string> addedNames(const std::vector<ColumnStep>& steps,
                                               const std::vector<ColumnEdit>& edits) {
        std::vector<std::string> names;
        for (const ColumnStep& step : steps)
            if (step.kind == ColumnStep::Kind::Add) names.push_back(edits[step.edit].now);
        return names;
    }

    void write(const ColumnStep& step, const RowValues& v) {
        switch (step.kind) {
            case ColumnStep::Kind::Drop:
                m_lines.push_back("ALTER TABLE " + m_table + " DROP " + name(step.from) + ";");
                break;
            case ColumnStep::Kind::Add: inserted(newColumn(v)); break;
            case ColumnStep::Kind::Rename:
                m_lines.push_back(alter(step.from) + " TO " + name(step.to) + " ;");
                break;
            case ColumnStep::Kind::Change: changed(oldColumn(v), newColumn(v)); break;
        }
    }

    std::string alter(const std::string& column) const {
        return "ALTER TABLE " + m_table + " ALTER COLUMN " + name(column);
    }

    // The type a column is created with: its domain, or its type with the array bounds and the
    // character set the catalog holds. Changing a type keeps the character set and collation
    // without naming them, so TYPE writes only what the grid shows.
    std::string typeText(const ColumnState& column) const {
        if (!column.details.domain.empty()) return name(column.details.domain);
        std::string type = column.type + column.details.bounds;
        if (!column.details.charset.empty())
            type += " CHARACTER SET " + name(column.details.charset);
        return type;
    }

    // Firebird gives an expression without a declared type the expression's own type.
    std::string computedBy(const ColumnState& column, const char* open) const {
        const std::string by = " COMPUTED BY" + std::string(open) +
                               WithCommentClosed(column.computed) + ")";
        return column.details.typedComputed ? " " + typeText(column) + by : by;
    }

    // A changed column's statements but its rename, under its new name.
    void changed(const ColumnState& was, const ColumnState& now) {
        const bool sameDefinition = now.null == was.null && now.type == was.type &&
                                    now.details.domain == was.details.domain &&
                                    now.def == was.def && now.computed == was.computed;
        if (!sameDefinition) {
            // A type typed over a computed column's declares that type.
            const bool retyped = now.type != was.type && !now.type.empty();
            if (!now.computed.empty() && (now.computed != was.computed || retyped)) {
                ColumnState column = now;
                column.details.typedComputed = now.details.typedComputed || retyped;
                m_lines.push_back(alter(now.name) +
                                  (column.details.typedComputed ? " TYPE" : "") +
                                  computedBy(column, "( ") + " ;");
            } else if (now.computed.empty()) {
                if (writesType(was, now))
                    m_lines.push_back(alter(now.name) + " TYPE " +
                                      (now.details.domain.empty() ? now.type : typeText(now)) +
                                      " ;");
                // Firebird 3 changes nullability itself and checks the rows when it commits.
                if (now.null != was.null)
                    m_lines.push_back(alter(now.name) +
                                      (now.null == "N" ? " SET NOT NULL ;" : " DROP NOT NULL ;"));
                if (now.def != was.def)
                    m_lines.push_back(alter(now.name) +
                                      (now.def.empty()
                                           ? std::string(" DROP DEFAULT ;")
                                           : " SET DEFAULT " + WithCommentClosed(now.def) + ";"));
            }
        }
        if (now.desc != was.desc) comment(now);
    }

    void inserted(const ColumnState& now) {
        if (now.name.empty()) return;
        std::string definition = name(now.name);
        if (!now.computed.empty()) {
            definition += computedBy(now, "(");
        } else {
            definition += " " + typeText(now);
            if (!now.details.identity.empty())
                definition += " GENERATED BY DEFAULT AS IDENTITY" +
                              (now.details.identity == "0"
                                   ? std::string()
                                   : " (START WITH " + now.details.identity + ")");
            if (!now.def.empty()) definition += " DEFAULT " + WithCommentClosed(now.def);
            if (now.null == "N") definition += notNull(now.details.notNullName);
            if (!now.details.collation.empty()) {
                if (definition.back() != ' ') definition += ' ';
                definition += "COLLATE " + name(now.details.collation);
            }
        }
        if (m_design.is_new) {
            if (!m_created)
                m_lines.push_back(std::string("CREATE ") +
                                  (m_design.temporary_rows.empty() ? "" : "GLOBAL TEMPORARY ") +
                                  "TABLE " + m_table + " (");
            m_created = true;
            m_lines.push_back(definition + ",");
        } else {
            m_lines.push_back("ALTER TABLE " + m_table + " ADD " + definition + ";");
        }
        if (!now.desc.empty()) comment(now);
    }

    void comment(const ColumnState& column) {
        m_comments.push_back("COMMENT ON COLUMN " + m_table + "." + name(column.name) + " IS " +
                             (column.desc.empty() ? "NULL" : quotedText(column.desc)) + ";");
    }

    void tableComment() {
        const std::string& remark = m_design.remark;
        if (remark == m_design.table_remark) return;
        m_lines.push_back("COMMENT ON TABLE " + m_table + " IS " +
                          (remark.empty() ? "NULL" : quotedText(remark)) + ";");
    }

    // After the adds and drops the table holds its remaining columns in their old order and
    // then the added ones as they were added; POSITION statements, from the first place on,
    // then give each place its column. Each statement moves one column and shifts the rest,
    // as Firebird does.
    void positions(const std::vector<dataset::DeltaRow>& deltas,
                   const std::vector<std::string>& added) {
        const dataset::DataSet& d = m_design.dbc_field;
        std::map<std::string, double> oldPlace;
        for (const dataset::DeltaRow& delta : deltas) {
            const RowValues v(d, delta);
            if (v.status() == dataset::UpdateStatus::usModified)
                oldPlace[v.newName("field_name")] = v.oldReal("field_pos");
        }
        std::vector<std::pair<double, std::string>> kept;
        std::vector<std::string> target;
        for (int r : m_design.ColumnOrder()) {
            const std::string column = NameAt(d, r, "field_name");
            if (column.empty()) continue;
            target.push_back(column);
            if (std::find(added.begin(), added.end(), column) != added.end()) continue;
            auto was = oldPlace.find(column);
            kept.emplace_back(was != oldPlace.end() ? was->second : RealAt(d, r, "field_pos"),
                              column);
        }
        std::stable_sort(kept.begin(), kept.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> order;
        for (auto& k : kept) order.push_back(k.second);
        order.insert(order.end(), added.begin(), added.end());
        for (const std::string& move : positionMoves(order, target)) m_lines.push_back(move);
    }

    // POSITION statements that turn the column order `now` into `target`, from the first place
    // on: each statement moves one column and shifts the rest, as Firebird does.
    Lines positionMoves(std::vector<std::string> now,
                        const std::vector<std::string>& target) const {
        Lines moves;
        for (std::size_t place = 0; place < target.size() && place < now.size(); ++place) {
            if (now[place] == target[place]) continue;
            auto at = std::find(now.begin(), now.end(), target[place]);
            if (at == now.end()) continue;
            now.erase(at);
            now.insert(now.begin() + static_cast<long>(place), target[place]);
            moves.push_back(alter(target[place]) + " POSITION  " + std::to_string(place + 1) +
                            " ;");
        }
        return moves;
    }

    std::vector<std::string> newNames(const std::vector<dataset::DeltaRow>& deltas) const {
        std::vector<std::string> names;
        for (const dataset::DeltaRow& delta : deltas)
            if (std::string column = RowValues(m_design.dbc_field, delta).newName("field_name");
                !column.empty())
                names.push_back(std::move(column));
        return names;
    }

    std::string notNull(const std::string& constraint) const {
        if (constraint.empty() || isUnnamedConstraint(constraint)) return " NOT NULL ";
        return " CONSTRAINT " + name(constraint) + " NOT NULL ";
    }

    std::string finish() {
        if (m_created) {
            std::string& last = m_lines.back();
            const std::string& rows = m_design.temporary_rows;
            last = last.substr(0, last.size() - 1) + ")" +
                   (rows.empty() ? "" : " ON COMMIT " + rows + " ROWS") + " ;";
            m_lines.insert(m_lines.end(), m_moves.begin(), m_moves.end());
        }
        bool ownLine = false;
        if (m_created && !m_comments.empty()) {
            m_lines.push_back("");
            ownLine = true;
        }
        const std::size_t before = m_lines.size();
        tableComment();
        if (m_lines.size() > before && !m_comments.empty()) {
            m_lines.push_back("");
            ownLine = true;
        }
        std::string text = joinLines(m_lines);
        // The script's layout: without an empty line before them, the column comments continue
        // the last statement's line (the runner splits at ";" all the same).
        std::string comments = joinLines(m_comments);
        if (ownLine) text += "\n";
        return text + comments;
    }

    Lines m_lines;
    Lines m_comments;
    Lines m_moves;  // a new table's columns from the order they are made in to their places
    bool m_created = false;
};

// --- indexes and keys ---

struct IndexState {
    std::string name, type, marker, index, expression;
    int flag = 0, inactive = 0, sort = 0;
    bool constraint() const { return contains(type, "PRIMARY") || contains(type, "UNIQUE"); }
};

IndexState oldIndex(const RowValues& v) {
    return {v.oldName("name"), upper(v.oldText("type")), v.oldName("key_field"),
            v.oldName("index_name"), v.oldText("expression"), v.oldInt("flag"),
            v.oldInt("inactive"), v.oldInt("sort") == 1 ? 1 : 0};
}

IndexState newIndex(const RowValues& v) {
    return {v.newName("name"), upper(v.newText("type")), v.newName("key_field"),
            v.newName("index_name"), v.newText("expression"), v.newInt("flag"),
            v.newInt("inactive"), v.newInt("sort") == 1 ? 1 : 0};
}

class IndexWriter : public Writer {
public:
    using Writer::Writer;

    std::string write() {
        const dataset::DataSet& d = m_design.dbc_index_m;
        // The dropped key as the database names it: renamed here, under its old name; added
        // here, it stands nowhere to be dropped.
        std::string droppedKey = m_design.dropped_pk;
        for (const dataset::DeltaRow& delta : d.delta()) {
            const RowValues v(d, delta);
            const IndexState was = oldIndex(v), now = newIndex(v);
            switch (v.status()) {
                case dataset::UpdateStatus::usModified:
                    if (now.name != m_design.dropped_pk)
                        modified(was, now);
                    else
                        droppedKey = was.name;
                    break;
                case dataset::UpdateStatus::usInserted:
                    if (now.name != m_design.dropped_pk)
                        add(now, false);
                    else
                        droppedKey.clear();
                    m_remade.insert(now.name);
                    break;
                case dataset::UpdateStatus::usDeleted:
                    if (was.name != m_design.dropped_pk) drop(was);
                    break;
                default: break;
            }
        }
        keysOfRetypedColumns();
        if (!droppedKey.empty())
            m_drops.push_back("ALTER TABLE " + m_table + " DROP  CONSTRAINT " +
                              objectName(droppedKey) + " ;");
        return joinLines(m_lines);
    }

private:
    void modified(const IndexState& was, const IndexState& now) {
        // ALTER COLUMN ... TO renames a column in a plain index, which therefore stays. A key's
        // column cannot be renamed while the key holds it ("Cannot update index segment used by
        // an Integrity Constraint"): the key is dropped before the renames and added after.
        const std::string wasColumns =
            now.constraint() ? was.marker : withRenames(was.marker, m_design.ColumnRenames());
        const bool sameIndex = now.name == was.name && now.type == was.type &&
                               now.marker == wasColumns && now.sort == was.sort &&
                               now.flag == was.flag && now.expression == was.expression;
        if (!sameIndex) {
            drop(was);
            add(now, true);
            m_remade.insert(now.name);
        } else if (now.inactive != was.inactive && !now.constraint()) {
            activity(now);
        }
    }

    // Firebird changes the type of no column a key holds ("Cannot update index segment used by
    // an Integrity Constraint"): such a key goes before the column statements and comes back
    // after them, as for a rename. A plain index follows the new type itself.
    void keysOfRetypedColumns() {
        const std::set<std::string> retyped = retypedColumns(m_design);
        const dataset::DataSet& d = m_design.dbc_index_m;
        for (int r = 1; r <= d.recordCount() && !retyped.empty(); ++r) {
            const dataset::DeltaRow row = standingRow(d, r);
            const IndexState index = newIndex(RowValues(d, row));
            if (!index.constraint() || index.name == m_design.dropped_pk ||
                m_remade.count(index.name) || !holdsAny(m_design.IndexColumns(index.name), retyped))
                continue;
            drop(index);
            add(index, true);
        }
    }

    void activity(const IndexState& index) {
        m_lines.push_back("ALTER  INDEX " + objectName(index.name) +
                          (index.inactive == 1 ? " INACTIVE ;" : " ACTIVE ;"));
    }

    void drop(const IndexState& index) {
        if (index.constraint())
            m_drops.push_back("ALTER TABLE " + m_table + " DROP  CONSTRAINT " +
                              objectName(index.name) + " ;");
        else
            m_drops.push_back("DROP  INDEX " + objectName(index.name) + " ;");
    }

    std::string keyColumns(const IndexState& index) const {
        if (!index.expression.empty())
            return " COMPUTED BY " + (index.expression.front() == '('
                                          ? WithCommentClosed(index.expression)
                                          : "(" + WithCommentClosed(index.expression) + ")");
        return "  (" + nameList(m_design.IndexColumns(index.name)) + ")";
    }

    void add(const IndexState& index, bool changed) {
        const std::string end = changed ? " ;" : ";";
        if (index.constraint()) {
            const std::string named = isUnnamedConstraint(index.name)
                                          ? std::string(" ADD  ")
                                          : " ADD  CONSTRAINT " + objectName(index.name) + " ";
            const std::string kind =
                contains(index.type, "PRIMARY") ? "PRIMARY KEY  (" : "UNIQUE (";
            m_lines.push_back("ALTER TABLE " + m_table + named + kind +
                              nameList(m_design.IndexColumns(index.name)) + ")" +
                              usingIndex(index.name, index.index, index.sort, true) + end);
            return;
        }
        const std::string sort = index.sort == 1 ? "DESC" : "ASC";
        const std::string head = index.flag < 1 ? "CREATE " + sort : "CREATE  UNIQUE " + sort;
        m_lines.push_back(head + " INDEX " + objectName(index.name) + " ON " + m_table +
                          keyColumns(index) + (index.flag < 1 ? " ;" : end));
        if (index.inactive == 1) activity(index);
    }

    Lines m_lines;
    std::set<std::string> m_remade;  // dropped and added again, or added, by their own edits
};

// --- foreign keys ---

struct ForeignKeyState {
    std::string name, update, remove, table, keys, columns, index;
    int sort = 0;
};

// NO ACTION and RESTRICT behave alike in Firebird and need no clause.
std::string ruleClause(const std::string& rule) {
    const std::string text = upper(rule);
    return text == "NO ACTION" || text == "RESTRICT" ? std::string() : text;
}

ForeignKeyState oldForeignKey(const RowValues& v) {
    return {v.oldName("NAME"),      ruleClause(v.oldText("UPDATE_RULE")),
            ruleClause(v.oldText("DELETE_RULE")), v.oldName("KEY_TABLE"),
            v.oldName("key_field"), v.oldName("cur_field"), v.oldName("index_name"),
            v.oldInt("sort") == 1 ? 1 : 0};
}

ForeignKeyState newForeignKey(const RowValues& v) {
    return {v.newName("NAME"),      ruleClause(v.newText("UPDATE_RULE")),
            ruleClause(v.newText("DELETE_RULE")), v.newName("KEY_TABLE"),
            v.newName("key_field"), v.newName("cur_field"), v.newName("index_name"),
            v.newInt("sort") == 1 ? 1 : 0};
}

class ForeignKeyWriter : public Writer {
public:
    using Writer::Writer;

    std::string write() {
        const dataset::DataSet& d = m_design.dbc_foreign_m;
        for (const dataset::DeltaRow& delta : d.delta()) {
            const RowValues v(d, delta);
            const ForeignKeyState was = oldForeignKey(v), now = newForeignKey(v);
            switch (v.status()) {
                case dataset::UpdateStatus::usModified:
                    if (now.name == was.name && now.table == was.table &&
                        now.remove == was.remove && now.update == was.update &&
                        now.keys == was.keys && now.columns == was.columns)
                        break;
                    drop(was);
                    add(now);
                    m_remade.insert(now.name);
                    break;
                case dataset::UpdateStatus::usInserted:
                    add(now);
                    m_remade.insert(now.name);
                    break;
                case dataset::UpdateStatus::usDeleted: drop(was); break;
                default: break;
            }
        }
        keysOfRetypedColumns();
        return joinLines(m_lines);
    }

private:
    // A foreign key holding a column whose type changes goes and comes back, as a key does;
    // so does one referring to this table's retyped columns, whose key goes too.
    void keysOfRetypedColumns() {
        const std::set<std::string> retyped = retypedColumns(m_design);
        const dataset::DataSet& d = m_design.dbc_foreign_m;
        for (int r = 1; r <= d.recordCount() && !retyped.empty(); ++r) {
            const dataset::DeltaRow row = standingRow(d, r);
            const ForeignKeyState key = newForeignKey(RowValues(d, row));
            if (m_remade.count(key.name)) continue;
            std::vector<std::string> columns, referenced;
            for (const auto& [column, keyColumn] : m_design.ForeignKeyColumns(key.name)) {
                columns.push_back(column);
                referenced.push_back(keyColumn);
            }
            if (holdsAny(columns, retyped) ||
                (key.table == m_design.table_name && holdsAny(referenced, retyped))) {
                drop(key);
                add(key);
            }
        }
    }

    void drop(const ForeignKeyState& key) {
        m_drops.push_back("ALTER TABLE " + m_table + " DROP CONSTRAINT " + name(key.name) + " ;");
    }

    void add(const ForeignKeyState& key) {
        std::vector<std::string> columns, keys;
        for (const auto& [column, keyColumn] : m_design.ForeignKeyColumns(key.name)) {
            columns.push_back(column);
            keys.push_back(keyColumn);
        }
        m_lines.push_back("ALTER TABLE " + m_table +
                          (isUnnamedConstraint(key.name)
                               ? std::string(" ADD  ")
                               : " ADD  CONSTRAINT " + name(key.name) + " ") +
                          "FOREIGN KEY  (" + nameList(columns) + ")");
        m_lines.push_back("REFERENCES " + name(key.table) + " (" + nameList(keys) + ")");
        if (!key.remove.empty()) m_lines.push_back("ON DELETE  " + key.remove);
        if (!key.update.empty()) m_lines.push_back("ON UPDATE  " + key.update);
        // Firebird reads the rules before the index the key uses.
        m_lines.back() += usingIndex(key.name, key.index, key.sort, false) + " ;";
    }

    Lines m_lines;
    std::set<std::string> m_remade;  // dropped and added again, or added, by their own edits
};

// --- checks ---

// ASCII only, as Firebird reads unquoted names: std::isalnum would follow the user's locale.
bool isUnquotedNameChar(char c) {
    const char letter = rtl::asciiUpper(c);
    return (letter >= 'A' && letter <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool beginsWithCheck(const std::string& clause) {
    const std::string text = upper(clause);
    return text.rfind("CHECK", 0) == 0 && (text.size() == 5 || !isUnquotedNameChar(text[5]));
}

class CheckWriter : public Writer {
public:
    using Writer::Writer;

    std::string write() {
        const dataset::DataSet& d = m_design.dbc_check;
        for (const dataset::DeltaRow& delta : d.delta()) {
            const RowValues v(d, delta);
            switch (v.status()) {
                case dataset::UpdateStatus::usModified:
                    if (v.newName("name") == v.oldName("name") &&
                        v.newText("sql") == v.oldText("sql"))
                        break;
                    drop(v.oldName("name"));
                    add(v.newName("name"), v.newText("sql"));
                    break;
                case dataset::UpdateStatus::usInserted: add(v.newName("name"), v.newText("sql")); break;
                case dataset::UpdateStatus::usDeleted: drop(v.oldName("name")); break;
                default: break;
            }
        }
        return joinLines(m_lines);
    }

private:
    void drop(const std::string& check) {
        m_drops.push_back("ALTER TABLE " + m_table + " DROP CONSTRAINT " + name(check) + " ;");
    }

    void add(const std::string& check, const std::string& clause) {
        const std::string named =
            isUnnamedConstraint(check) ? std::string(" ADD  ") : " ADD  CONSTRAINT " + name(check) + " ";
        m_lines.push_back("ALTER TABLE " + m_table + named +
                          (beginsWithCheck(clause) ? WithCommentClosed(clause)
                                                   : "CHECK (" + WithCommentClosed(clause) + ")") +
                          " ;");
    }

    Lines m_lines;
};

// --- triggers ---

struct TriggerState {
    std::string name, event, active, position, body;
    std::string header() const { return active + " " + event + " POSITION " + position; }
};

std::string withLineFeeds(std::string text) {
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

TriggerState oldTrigger(const RowValues& v) {
    return {v.oldName("name"), TriggerEventText(v.oldInt("event")),
            v.oldInt("inactive") != 0 ? "INACTIVE" : "ACTIVE", std::to_string(v.oldInt("postion")),
            withLineFeeds(v.oldText("sql"))};
}

TriggerState newTrigger(const RowValues& v) {
    return {v.newName("name"), TriggerEventText(v.newInt("event")),
            v.newInt("inactive") != 0 ? "INACTIVE" : "ACTIVE", std::to_string(v.newInt("postion")),
            withLineFeeds(v.newText("sql"))};
}

class TriggerWriter : public Writer {
public:
    using Writer::Writer;

    std::string write() {
        const dataset::DataSet& d = m_design.dbc_trigger;
        for (const dataset::DeltaRow& delta : d.delta()) {
            const RowValues v(d, delta);
            const TriggerState was = oldTrigger(v), now = newTrigger(v);
            switch (v.status()) {
                case dataset::UpdateStatus::usModified: modified(was, now); break;
                case dataset::UpdateStatus::usInserted: create(now, false); break;
                case dataset::UpdateStatus::usDeleted:
                    m_drops.push_back("DROP TRIGGER " + name(was.name) + " ;");
                    break;
                default: break;
            }
        }
        return joinLines(m_lines);
    }

private:
    void modified(const TriggerState& was, const TriggerState& now) {
        if (now.name == was.name && now.body == was.body) {
            std::string header;
            if (now.active != was.active) header = now.active;
            if (now.event != was.event) header += (header.empty() ? "" : " ") + now.event;
            if (now.position != was.position)
                header += (header.empty() ? "" : " ") + std::string("POSITION ") + now.position;
            if (header.empty()) return;
            m_lines.push_back("ALTER TRIGGER " + name(now.name));
            m_lines.push_back(header + " ;");
            return;
        }
        if (now.name != was.name) {
            m_drops.push_back("DROP TRIGGER " + name(was.name) + " ;");
            create(now, false);
        } else {
            create(now, true);
        }
    }

    void create(const TriggerState& trigger, bool alter) {
        m_lines.push_back("SET TERM ^ ; ");
        m_lines.push_back((alter ? "ALTER TRIGGER " : "CREATE TRIGGER ") + name(trigger.name));
        m_lines.push_back(trigger.header());
        if (!alter && !m_table.empty()) m_lines.push_back("ON " + m_table);
        m_lines.push_back(WithCommentClosed(trigger.body) + "^");
        m_lines.push_back("SET TERM ; ^ ");
    }

    Lines m_lines;
};

// --- a new view ---

std::string viewScript(const TableDesign& design) {
    const dataset::DataSet& d = design.dbc_field;
    if (d.isEmpty()) return {};
    const Writer names(design);
    Lines lines = {"CREATE VIEW " + names.name(design.object_name) + " AS ", "SELECT "};
    for (int r : design.ColumnOrder()) {
        const std::string alias = NameAt(d, r, "field_alia");
        if (!alias.empty())
            lines.push_back(names.name(NameAt(d, r, "field_name")) + " AS " + names.name(alias) +
                            ",");
    }
    if (lines.size() > 2) lines.back().pop_back();
    lines.push_back("FROM " + names.name(design.table_name));
    return joinLines(lines);
}

}  // namespace

std::string ColumnTypeText(const std::string& type, int length, int prec) {
    const std::string name = typedTypeText(type);
    if (name.empty() || contains(name, "(")) return name;
    if (name == "CHAR" || name == "VARCHAR" || name == "CSTRING" || name == "NCHAR")
        return length > 0 ? name + "(" + std::to_string(length) + ")" : name;
    if (name == "NUMERIC" || name == "DECIMAL") {
        if (length <= 0) return name;
        return name + "(" + std::to_string(length) + "," + std::to_string(std::max(prec, 0)) + ")";
    }
    // 0 is a size too: the catalog keeps none for it, which reads as 0.
    if (name.rfind("BLOB", 0) == 0 && length >= 0 && length != kDefaultSegmentSize &&
        !contains(name, "SEGMENT"))
        return name + " SEGMENT SIZE " + std::to_string(length);
    return name;
}

std::string BuildScript(const TableDesign& design) {
    if (design.design_kind == DesignKind::View)
        return design.is_new ? viewScript(design) : std::string();
    if (design.table_name.empty() && design.design_kind != DesignKind::Trigger) return {};
    const DesignKind kind = design.design_kind;
    auto shows = [kind](DesignKind page) { return kind == DesignKind::Table || kind == page; };
    ForeignKeyWriter foreignKeys(design);
    CheckWriter checks(design);
    TriggerWriter triggers(design);
    IndexWriter indexes(design);
    Lines blocks(6);
    if (kind == DesignKind::Table) blocks[1] = ColumnWriter(design).write();
    if (shows(DesignKind::Index)) blocks[2] = indexes.write();
    if (shows(DesignKind::ForeignKey)) blocks[3] = foreignKeys.write();
    if (shows(DesignKind::Check)) blocks[4] = checks.write();
    if (shows(DesignKind::Trigger)) blocks[5] = triggers.write();
    // Removals first: a column cannot change while a key, index, check or trigger holds it.
    Lines drops;
    for (const Writer* writer : std::initializer_list<const Writer*>{&foreignKeys, &checks,
                                                                     &triggers, &indexes})
        drops.insert(drops.end(), writer->drops().begin(), writer->drops().end());
    blocks[0] = joinLines(drops);
    std::string script;
    for (const std::string& block : blocks)
        if (!block.empty()) script += (script.empty() ? "" : "\n\n") + block;
    return script;
}
