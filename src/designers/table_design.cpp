// The table designer's datasets and the edits made on them.
#include "designers/table_design.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <set>
#include <tuple>
#include <utility>

#include "foundation/ddl_text.h"
#include "platform/rtl/ascii_case.h"
#include "platform/rtl/text_trim.h"
#include "platform/user_error.h"

namespace {

// Builds a field definition from only a name and a type; any other FieldDef member keeps its
// default.
fb::FieldDef fieldOf(const char* name, fb::DataType type) {
    fb::FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

// Short aliases for the two field types most dataset definitions below use.
constexpr auto kText = fb::DataType::String;
constexpr auto kInt = fb::DataType::Integer;

// After the grid's fields, hidden ones with what the catalog holds beyond the grid's type: the
// domain the column stands on, a character set and collation to name, array bounds, an
// identity's start value, whether a computed column declared its type, and the name of its
// NOT NULL constraint. slot_name is the name the index and foreign-key slots still hold a
// renamed column by while its new name is not yet its own (see followRenamesInSlots).
void createColumns(dataset::DataSet& d) {
    // field_pos is a Double so that AppendColumn and MoveColumns can place a row between two
    // others by taking fractions of the gap, and ColumnOrder sorts by it. new_pos holds the
    // 1-based place in that order, which SyncPrimaryKeyIndex writes.
    d.createDataSet({fieldOf("rec_id", kInt), fieldOf("field_key", kInt),
                     fieldOf("field_name", kText), fieldOf("field_alia", kText),
                     fieldOf("field_type", kText), fieldOf("field_null", kText),
                     fieldOf("field_desc", kText), fieldOf("field_length", kInt),
                     fieldOf("field_prec", kInt), fieldOf("field_default", kText),
                     fieldOf("computed", kText), fieldOf("field_pos", fb::DataType::Double),
                     fieldOf("new_pos", kInt), fieldOf("field_domain", kText),
                     fieldOf("field_charset", kText), fieldOf("field_collate", kText),
                     fieldOf("field_bounds", kText), fieldOf("field_identity", kText),
                     fieldOf("computed_typed", kInt), fieldOf("field_null_name", kText),
                     fieldOf("slot_name", kText)});
}

// The index's own name and its expression sit beside the constraint's name: an unnamed key's
// constraint (INTEG_n) and index (RDB$PRIMARYn) differ, and DDL needs the right one.
void createIndexes(dataset::DataSet& master, dataset::DataSet& slots) {
    // key_field holds the index's slot columns joined with commas (see refreshIndexMarker).
    // AddNamedObject starts flag, inactive and sort at 0.
    master.createDataSet({fieldOf("name", kText), fieldOf("flag", kInt),
                          fieldOf("inactive", kInt), fieldOf("type", kText),
                          fieldOf("sort", kInt), fieldOf("key_field", kText),
                          fieldOf("index_name", kText), fieldOf("expression", kText)});
    // Each index owns kSegmentSlots slot rows with ids 0 upward, tied to it by "name"; "field" is
    // the column in that place, or empty.
    slots.createDataSet({fieldOf("id", kInt), fieldOf("name", kText), fieldOf("field", kText)});
}

// cur_field and key_field hold the joined ref_field and key_field lists of the key's slots (see
// refreshForeignKeyMarkers).
void createForeignKeys(dataset::DataSet& master, dataset::DataSet& slots) {
    master.createDataSet({fieldOf("NAME", kText), fieldOf("CONST_NAME_UQ", kText),
                          fieldOf("UPDATE_RULE", kText), fieldOf("DELETE_RULE", kText),
                          fieldOf("KEY_TABLE", kText), fieldOf("key_field", kText),
                          fieldOf("cur_field", kText), fieldOf("index_name", kText),
                          fieldOf("sort", kInt)});
    // ref_field is this table's column and is always renamed with it. key_field is the referenced
    // table's column and follows a rename only when the key refers to this table.
    slots.createDataSet({fieldOf("id", kInt), fieldOf("name", kText),
                         fieldOf("key_field", kText), fieldOf("ref_field", kText),
                         fieldOf("active", kInt)});
}

// Comma-joined with no spaces: {"A","B"} gives "A,B", and an empty list gives an empty string,
// which is what an object without columns compares against.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// Only the text is upper-cased, so the word must be given in upper case: "PRIMARY" matches
// "primary key".
bool containsNoCase(const std::string& text, const char* word) {
    return rtl::upperAscii(text).find(word) != std::string::npos;
}

// Per kind: the prefix of default names, and the texts RenameObject throws for an empty name and
// for a duplicate one.
struct NameTexts {
    const char* prefix;
    const char* empty;
    const char* duplicate;
};

// Every kind other than Index, ForeignKey and Check gets the trigger texts.
NameTexts namesOf(DesignKind kind) {
    switch (kind) {
        case DesignKind::Index: return {"PK_", "索引名称不能为空!", "索引名称不能重复!"};
        case DesignKind::ForeignKey: return {"RF_", "约束名称不能为空!", "约束名称不能重复!"};
        case DesignKind::Check: return {"CK_", "验证名称不能为空!", "验证名称不能重复!"};
        default: return {"TG_", "触发器名称不能为空!", "触发器名称不能重复!"};
    }
}

// Rows of a dataset whose trimmed "name" equals the name exactly.
std::vector<int> rowsNamed(const dataset::DataSet& data, const std::string& name) {
    // Record numbers are 1-based and come in dataset order. The comparison cuts padding only, so
    // letter case counts.
    std::vector<int> rows;
    for (int r = 1; r <= data.recordCount(); ++r)
        if (NameAt(data, r, "name") == name) rows.push_back(r);
    return rows;
}

}  // namespace

// Cuts to at most `bytes` bytes without splitting a UTF-8 sequence. While the byte at the cut is a
// continuation byte (10xxxxxx), the cut moves back, so it falls before a lead byte. Example: "ABC"
// followed by a 3-byte character, cut at 4: name[4] continues, name[3] leads, so the result is
// "ABC". Padding left at the end is then removed.
std::string NameWithinBytes(const std::string& name, std::size_t bytes) {
    if (name.size() <= bytes) return name;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return std::string(rtl::cutPadding(std::string_view(name).substr(0, end)));
}

// Tries the stem, then stem+"1", stem+"2", and so on. Each time the stem is shortened so that it
// and the number fit kMaxNameBytes together, and the first candidate `taken` rejects is returned.
// Example: "PK_T" taken, "PK_T1" free → "PK_T1".
std::string UniqueName(const std::string& stem,
                       const std::function<bool(const std::string&)>& taken) {
    for (int n = 0;; ++n) {
        const std::string number = n == 0 ? std::string() : std::to_string(n);
        const std::string name = NameWithinBytes(stem, kMaxNameBytes - number.size()) + number;
        if (!taken(name)) return name;
    }
}

// Other texts lose their surrounding blanks here; names go through NameText, which only cuts
// padding.
std::string TrimmedText(const fb::Value& value) {
    return std::string(rtl::trimBlanks(value.toText()));
}

std::string NameText(const fb::Value& value) {
    return std::string(rtl::cutPadding(value.toText()));
}

std::string NameAt(const dataset::DataSet& data, int recNo, const std::string& field) {
    return NameText(data.valueAt(recNo, data.requireField(field)));
}

// An unscaled integer is used directly. Anything else is parsed from its trimmed text: from_chars
// stops at the first non-digit, so "12.5" gives 12, while a null, "abc" or "+3" leave 0.
int WholeNumber(const fb::Value& value) {
    if (value.kind() == fb::Value::Kind::Integer && value.scale() == 0)
        return static_cast<int>(value.integerDigits());
    const std::string text = TrimmedText(value);
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

// Record numbers are 1-based here, as in every accessor below.
std::string TextAt(const dataset::DataSet& data, int recNo, const std::string& field) {
    return TrimmedText(data.valueAt(recNo, data.requireField(field)));
}

int IntAt(const dataset::DataSet& data, int recNo, const std::string& field) {
    return WholeNumber(data.valueAt(recNo, data.requireField(field)));
}

// Only a Float or an Integer yields a number; a null or a text is 0, so a column without field_pos
// sorts first in ColumnOrder.
double RealAt(const dataset::DataSet& data, int recNo, const std::string& field) {
    const fb::Value& v = data.valueAt(recNo, data.requireField(field));
    if (v.kind() == fb::Value::Kind::Float) return v.real();
    if (v.kind() == fb::Value::Kind::Integer) return WholeNumber(v);
    return 0;
}

// Moves the cursor to recNo and leaves it there; every value is set within one edit and posted
// together.
void SetFields(dataset::DataSet& data, int recNo,
               const std::vector<std::pair<std::string, fb::Value>>& values) {
    data.setRecNo(recNo);
    data.edit();
    for (const auto& [field, value] : values) data.setValue(field, value);
    data.post();
}

// The trigger field is spelled "postion", which AddNamedObject and SetTrigger use as well.
TableDesign::TableDesign() {
    createColumns(dbc_field);
    createIndexes(dbc_index_m, dbc_index);
    createForeignKeys(dbc_foreign_m, dbc_foreign);
    dbc_check.createDataSet({fieldOf("name", kText), fieldOf("sql", fb::DataType::Memo)});
    dbc_trigger.createDataSet({fieldOf("name", kText), fieldOf("postion", kInt),
                               fieldOf("event", kInt), fieldOf("inactive", kInt),
                               fieldOf("sql", fb::DataType::Memo)});
}

// --- columns ---

std::vector<int> TableDesign::ColumnOrder() const {
    // stable_sort keeps record order among equal positions, so ties come out in the order they
    // were stored.
    std::vector<int> rows;
    for (int r = 1; r <= dbc_field.recordCount(); ++r) rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        return RealAt(dbc_field, a, "field_pos") < RealAt(dbc_field, b, "field_pos");
    });
    return rows;
}

// The column of exactly that name first: quoted names may differ only in letter case.
int TableDesign::FindColumn(const std::string& name) const {
    // Returns 0 when nothing matches. The case-blind pass runs only after an exact match has
    // failed.
    for (int r = 1; r <= dbc_field.recordCount(); ++r)
        if (NameAt(dbc_field, r, "field_name") == name) return r;
    for (int r = 1; r <= dbc_field.recordCount(); ++r)
        if (rtl::sameAsciiNoCase(NameAt(dbc_field, r, "field_name"), name)) return r;
    return 0;
}

// Inserting before a row takes the midpoint between that row's position and its predecessor's, or
// 0 for the first row. With positions 1 and 2, inserting before the second gives 1.5, and before
// the first gives 0.5. Appending takes ++append_counter, which MergeChangeLogs keeps as
// base_count.
int TableDesign::AppendColumn(int insertBefore) {
    double position = 0;
    if (insertBefore > 0) {
        const std::vector<int> order = ColumnOrder();
        auto at = std::find(order.begin(), order.end(), insertBefore);
        const double previous = at == order.begin() ? 0 : RealAt(dbc_field, *(at - 1), "field_pos");
        position = (RealAt(dbc_field, insertBefore, "field_pos") + previous) / 2;
    } else {
        position = ++append_counter;
    }
    dbc_field.append();
    // A new column starts unkeyed and nullable.
    dbc_field.setValue("field_key", fb::Value::integer(0));
    dbc_field.setValue("field_null", fb::Value::text("Y"));
    dbc_field.setValue("field_pos", fb::Value::real(position));
    dbc_field.post();
    // The record number of the row just posted, for the grid to move to.
    return dbc_field.recNo();
}

// Names and aliases go through cellName, so a typed quoted name is stored in its held form and an
// unchanged cell stays as it was; other fields are stored as given. The former name goes into
// slot_name only on the first rename while none is pending: renaming A to B, then B to C, keeps A
// there.
void TableDesign::SetColumnValue(int recNo, const std::string& field, const fb::Value& value) {
    const bool naming = field == "field_name";
    const std::string was = naming ? NameAt(dbc_field, recNo, field) : std::string();
    if (naming || field == "field_alia")
        SetFields(dbc_field, recNo,
                  {{field, fb::Value::text(cellName(NameAt(dbc_field, recNo, field), value))}});
    else
        SetFields(dbc_field, recNo, {{field, value}});
    // Nothing further when another field changed or the name came out the same.
    if (!naming || NameAt(dbc_field, recNo, field) == was) return;
    // A column that had no name yet (a new row) gets nothing held, since no slot can hold it.
    if (!was.empty() && NameAt(dbc_field, recNo, "slot_name").empty())
        SetFields(dbc_field, recNo, {{"slot_name", fb::Value::text(was)}});
    followRenamesInSlots();
}

// Removing a row can end a duplicate name that held pending renames back, so they are retried.
void TableDesign::DeleteColumn(int recNo) {
    dbc_field.setRecNo(recNo);
    dbc_field.remove();
    // The column may have held a name another one was renamed to.
    followRenamesInSlots();
}

// The name slots hold the column by: the pending former name while a rename waits, else its own.
std::string TableDesign::slotName(int recNo) const {
    std::string held = NameAt(dbc_field, recNo, "slot_name");
    return held.empty() ? NameAt(dbc_field, recNo, "field_name") : held;
}

// Swapping two names straight in the grid gives both columns one name for a moment: a slot
// holding that name could then be either's. So the slots keep each renamed column's former
// name until every renamed column has a name and no two columns share one, and then take
// all the new names at once, each column's own.
void TableDesign::followRenamesInSlots() {
    // A swap traced: A→B on row 1 holds A, and the names are now B,B, so it returns. Then B→A on
    // row 2 holds B; the names A,B are unique, so renames {A→B, B→A} go into the slots at once and
    // both held names are cleared.
    std::map<std::string, std::string> renames;
    std::set<std::string> names;
    std::vector<int> renamed;
    for (int r = 1; r <= dbc_field.recordCount(); ++r) {
        const std::string name = NameAt(dbc_field, r, "field_name");
        const std::string held = NameAt(dbc_field, r, "slot_name");
        if (!held.empty()) {
            // A renamed column whose cell is empty keeps every pending rename waiting.
            if (name.empty()) return;
            renamed.push_back(r);
            // A column renamed back to its held name is settled, but it gives the slots no rename.
            if (held != name) renames.emplace(held, name);
        }
        // Every column counts toward duplicates, renamed or not; empty names do not.
        if (!name.empty() && !names.insert(name).second) return;
    }
    // Held names are cleared first, so slotName gives the new names to whatever runs afterwards.
    for (int r : renamed) SetFields(dbc_field, r, {{"slot_name", fb::Value()}});
    RenameSlotColumns(DesignKind::Index, renames);
    RenameSlotColumns(DesignKind::ForeignKey, renames);
}

// Keying a column also makes it NOT NULL; unkeying leaves its nullability as it is.
void TableDesign::ToggleKey(int recNo) {
    if (IntAt(dbc_field, recNo, "field_key") == 1)
        SetFields(dbc_field, recNo, {{"field_key", fb::Value::integer(0)}});
    else
        SetFields(dbc_field, recNo,
                  {{"field_key", fb::Value::integer(1)}, {"field_null", fb::Value::text("N")}});
}

// Sets each row's key flag from key_columns by the name slots hold it by, and edits only rows
// whose flag differs. Only table designs keep key flags.
void TableDesign::FlagKeyColumns() {
    if (design_kind != DesignKind::Table) return;
    for (int r = 1; r <= dbc_field.recordCount(); ++r) {
        const std::string name = slotName(r);
        const bool key =
            std::find(key_columns.begin(), key_columns.end(), name) != key_columns.end();
        if (IntAt(dbc_field, r, "field_key") != (key ? 1 : 0))
            SetFields(dbc_field, r, {{"field_key", fb::Value::integer(key ? 1 : 0)}});
    }
}

// Spreads the named columns evenly between the target and its predecessor, in the order given.
// With the predecessor at 2 and the target at 3, two names get 2.333 and 2.667. An unknown name is
// skipped but still uses up its step. Nothing happens for an unknown target or an empty list.
void TableDesign::MoveColumns(const std::vector<std::string>& names, int targetRecNo) {
    const std::vector<int> order = ColumnOrder();
    auto at = std::find(order.begin(), order.end(), targetRecNo);
    if (at == order.end() || names.empty()) return;
    double previous = at == order.begin() ? 0 : RealAt(dbc_field, *(at - 1), "field_pos");
    const double step =
        (RealAt(dbc_field, targetRecNo, "field_pos") - previous) / (names.size() + 1);
    for (const std::string& name : names) {
        previous += step;
        if (int row = FindColumn(name))
            SetFields(dbc_field, row, {{"field_pos", fb::Value::real(previous)}});
    }
}

// Rebuilds key_columns from the key flags in grid order and renumbers new_pos on the way, so a
// throw for too many key columns leaves key_columns empty. With no key and no flags, nothing
// happens. With flags, a key dropped earlier comes back under its old name, or a new one is named.
// With a key and no flags, it is only marked dropped.
void TableDesign::SyncPrimaryKeyIndex(const std::function<void(const std::string& pk)>& showKey) {
    if (design_kind != DesignKind::Table) return;
    key_columns.clear();
    std::vector<std::string> flagged;  // in grid order
    int place = 0;
    for (int r : ColumnOrder()) {
        ++place;
        if (IntAt(dbc_field, r, "field_key") == 1) flagged.push_back(slotName(r));
        // new_pos is written only where it changed, so an unmoved column gets no edit.
        if (IntAt(dbc_field, r, "new_pos") != place)
            SetFields(dbc_field, r, {{"new_pos", fb::Value::integer(place)}});
    }
    if (flagged.size() > static_cast<std::size_t>(kSegmentSlots))
        throw UserError("主键最多只能有 " + std::to_string(kSegmentSlots) + " 个字段!");
    // PrimaryKeyName skips dropped_pk, so a key marked dropped counts as absent here.
    std::string pk = PrimaryKeyName();
    if (pk.empty()) {
        if (flagged.empty()) return;
        // The dropped key's master and slot rows were never removed, so taking its name back
        // revives them as they stand.
        if (!dropped_pk.empty()) {
            pk = dropped_pk;
            dropped_pk.clear();
        } else {
            // An unnamed table gets "%s" in the key's name; unnamed_pk records it so that
            // NameAfterTable names it afresh once the table has a name.
            pk = defaultName(DesignKind::Index, table_name.empty() ? "%s" : table_name, {});
            if (table_name.empty()) unnamed_pk = pk;
            const int row = AddNamedObject(DesignKind::Index, pk);
            SetFields(dbc_index_m, row, {{"type", fb::Value::text("PRIMARY KEY")}});
        }
    } else if (flagged.empty()) {
        // The key's rows stay until MergeChangeLogs; Names and PrimaryKeyName leave it out
        // meanwhile.
        dropped_pk = pk;
        return;
    }
    key_columns = keyOrder(pk, flagged);
    if (showKey) showKey(pk);
    placePrimaryKeyColumns(pk);
}

// A key the database holds keeps the order of the columns it keeps, and the columns flagged
// since follow in grid order: a key changed for nothing would be dropped and added again,
// which a foreign key that uses it forbids. A key still to be made takes the grid's order.
std::vector<std::string> TableDesign::keyOrder(const std::string& pk,
                                               const std::vector<std::string>& flagged) {
    // The key's master row tells whether it is still to be made: an inserted row takes the flagged
    // order as it is. Example of a held key: slots (B,A), flags A,B,C in grid order → B,A,C.
    dbc_index_m.setRecNo(FindObject(DesignKind::Index, pk));
    if (dbc_index_m.updateStatus() == dataset::UpdateStatus::usInserted) return flagged;
    std::vector<std::string> order;
    for (const std::string& column : IndexColumns(pk))
        if (std::find(flagged.begin(), flagged.end(), column) != flagged.end())
            order.push_back(column);
    for (const std::string& column : flagged)
        if (std::find(order.begin(), order.end(), column) == order.end()) order.push_back(column);
    return order;
}

// Baseline name → current name for each modified column whose name changed. Inserted columns,
// unnamed ones and names changed back give nothing.
std::map<std::string, std::string> TableDesign::ColumnRenames() const {
    return renamesSinceBaseline(false);
}

// Like ColumnRenames, except that a pending held name replaces the current name, because that is
// the name the slots still show.
std::map<std::string, std::string> TableDesign::SlotColumnRenames() const {
    return renamesSinceBaseline(true);
}

std::map<std::string, std::string> TableDesign::renamesSinceBaseline(bool asSlotsHoldThem) const {
    std::map<std::string, std::string> renames;
    const int field = dbc_field.requireField("field_name");
    const int held = dbc_field.requireField("slot_name");
    for (const dataset::DeltaRow& row : dbc_field.delta()) {
        // Skips rows whose name was not set since the baseline.
        if (row.status != dataset::UpdateStatus::usModified || !row.newValues[field]) continue;
        std::string was = NameText(row.oldValues[field]);
        std::string now = NameText(*row.newValues[field]);
        if (asSlotsHoldThem && row.newValues[held] && !NameText(*row.newValues[held]).empty())
            now = NameText(*row.newValues[held]);
        if (!was.empty() && !now.empty() && was != now)
            renames.emplace(std::move(was), std::move(now));
    }
    return renames;
}

void TableDesign::RenameSlotColumns(DesignKind kind,
                                    const std::map<std::string, std::string>& renames) {
    // Both kinds of slot are renamed through the same map, and key_columns only along with the
    // index kind.
    if (renames.empty()) return;
    // All names at once, so that two columns that swapped their names swap in the slots too.
    auto renamed = [&renames](const std::string& column) {
        auto at = renames.find(column);
        return at == renames.end() ? column : at->second;
    };
    const bool index = kind == DesignKind::Index;
    dataset::DataSet& slots = index ? dbc_index : dbc_foreign;
    std::set<std::string> touched;
    for (int r = 1; r <= slots.recordCount(); ++r) {
        const std::string name = NameAt(slots, r, "name");
        // Index slots name a column in "field". A foreign key always names this table's column in
        // ref_field, and its key_field too when it refers to this table itself.
        std::vector<const char*> fields{index ? "field" : "ref_field"};
        if (!index && refersToThisTable(name)) fields.push_back("key_field");
        std::vector<std::pair<std::string, fb::Value>> values;
        for (const char* field : fields) {
            const std::string column = NameAt(slots, r, field);
            if (renamed(column) != column)
                values.emplace_back(field, fb::Value::text(renamed(column)));
        }
        if (values.empty()) continue;
        SetFields(slots, r, values);
        touched.insert(name);
    }
    // key_columns follows the renames, so FlagKeyColumns still matches them by slot name.
    if (index)
        for (std::string& column : key_columns) column = renamed(column);
    // Markers are refreshed once for each object after all of its slots have changed.
    for (const std::string& name : touched)
        index ? refreshIndexMarker(name) : refreshForeignKeyMarkers(name);
}

// False for an unknown key, and for a table not yet named, which nothing can refer to.
bool TableDesign::refersToThisTable(const std::string& foreignKey) const {
    const int row = FindObject(DesignKind::ForeignKey, foreignKey);
    // Exactly: PAIR is another table than "Pair".
    return row && !table_name.empty() && NameAt(dbc_foreign_m, row, "KEY_TABLE") == table_name;
}

// Writes key_columns into the key's slots by id and empties the slots beyond them; only slots that
// differ are edited. SyncPrimaryKeyIndex has already checked that the key fits kSegmentSlots.
void TableDesign::placePrimaryKeyColumns(const std::string& pk) {
    for (int slot = 0; slot < kSegmentSlots; ++slot) {
        const std::string column =
            slot < static_cast<int>(key_columns.size()) ? key_columns[slot] : std::string();
        for (int r : rowsNamed(dbc_index, pk))
            if (IntAt(dbc_index, r, "id") == slot && NameAt(dbc_index, r, "field") != column)
                SetFields(dbc_index, r, {{"field", fb::Value::text(column)}});
    }
    refreshIndexMarker(pk);
}

// --- objects ---

dataset::DataSet& TableDesign::Masters(DesignKind kind) {
    // The writable version casts away the const of the const one, so both map the kinds the same
    // way.
    return const_cast<dataset::DataSet&>(std::as_const(*this).Masters(kind));
}

// Only the four object kinds have pages; any other kind trips the assert and falls back to the
// triggers where asserts are off.
const dataset::DataSet& TableDesign::Masters(DesignKind kind) const {
    switch (kind) {
        case DesignKind::Index: return dbc_index_m;
        case DesignKind::ForeignKey: return dbc_foreign_m;
        case DesignKind::Check: return dbc_check;
        case DesignKind::Trigger: return dbc_trigger;
        default: assert(false && "no object page for this kind"); return dbc_trigger;
    }
}

// Names in row order; the key marked dropped is left out while it waits for the merge.
std::vector<std::string> TableDesign::Names(DesignKind kind) const {
    const dataset::DataSet& masters = Masters(kind);
    std::vector<std::string> names;
    for (int r = 1; r <= masters.recordCount(); ++r) {
        std::string name = NameAt(masters, r, "name");
        if (kind == DesignKind::Index && !dropped_pk.empty() && name == dropped_pk) continue;
        names.push_back(std::move(name));
    }
    return names;
}

// The first row whose name matches exactly, or 0.
int TableDesign::FindObject(DesignKind kind, const std::string& name) const {
    const std::vector<int> rows = rowsNamed(Masters(kind), name);
    return rows.empty() ? 0 : rows.front();
}

// Firebird keeps names of at most 31 bytes; a longer name is refused. Indexes, constraints
// and triggers of other tables take names too, and a table's keys, indexes and checks share
// one name space.
std::string TableDesign::defaultName(DesignKind kind, const std::string& base,
                                     const std::string& except) const {
    // A candidate is taken, case-blind, if any object on the four pages or any name read from the
    // database holds it. `except` is matched exactly and is ignored, so an object being renamed
    // does not block its own new name.
    auto taken = [&](const std::string& candidate) {
        for (DesignKind page : {DesignKind::Index, DesignKind::ForeignKey, DesignKind::Check,
                                DesignKind::Trigger}) {
            const dataset::DataSet& masters = Masters(page);
            for (int r = 1; r <= masters.recordCount(); ++r) {
                const std::string name = NameAt(masters, r, "name");
                if (name != except && rtl::sameAsciiNoCase(name, candidate)) return true;
            }
        }
        return std::any_of(taken_names.begin(), taken_names.end(), [&](const std::string& name) {
            return name != except && rtl::sameAsciiNoCase(name, candidate);
        });
    };
    // Example: for an Index on table "T", "PK_T", then "PK_T1"; with no table name, just the
    // prefix.
    return UniqueName(namesOf(kind).prefix + base, taken);
}

// An unnamed table leaves names as they are. A key named while the table had no name takes a fresh
// default from the table name, with its placeholder name exempt from the check. In a new table's
// own designer, outside script-only mode, each "%s" becomes the table name: "IX_%s_A" with "T"
// gives "IX_T_A".
std::string TableDesign::NameAfterTable(const std::string& name) const {
    if (table_name.empty()) return name;
    if (!unnamed_pk.empty() && name == unnamed_pk)
        return defaultName(DesignKind::Index, table_name, unnamed_pk);
    if (!is_new || script_only || design_kind != DesignKind::Table) return name;
    std::string named;
    for (std::size_t start = 0;;) {
        const std::size_t at = name.find("%s", start);
        // At npos the length at − start covers the rest of the string, so the tail is appended
        // before returning.
        named += name.substr(start, at - start);
        if (at == std::string::npos) return named;
        named += table_name;
        start = at + 2;
    }
}

std::string TableDesign::DefaultName(DesignKind kind) const {
    return defaultName(kind, table_name, {});
}

// Appends a master row with the kind's defaults; an index or foreign key also gets its empty
// slots. The name is not checked here. The record number is read right after post, before any slot
// rows are appended.
int TableDesign::AddNamedObject(DesignKind kind, const std::string& name) {
    dataset::DataSet& masters = Masters(kind);
    masters.append();
    masters.setValue("name", fb::Value::text(name));
    if (kind == DesignKind::Index) {
        masters.setValue("flag", fb::Value::integer(0));
        masters.setValue("inactive", fb::Value::integer(0));
        masters.setValue("sort", fb::Value::integer(0));
    } else if (kind == DesignKind::Trigger) {
        masters.setValue("postion", fb::Value::integer(0));
        masters.setValue("inactive", fb::Value::integer(0));
        // A new trigger starts with an empty body, with CRLF line breaks.
        masters.setValue("sql", fb::Value::text("AS \r\nBEGIN\r\nEND"));
    }
    masters.post();
    const int row = masters.recNo();
    if (kind == DesignKind::Index) addSlots(dbc_index, name);
    if (kind == DesignKind::ForeignKey) addSlots(dbc_foreign, name);
    return row;
}

std::string TableDesign::AddObject(DesignKind kind) {
    std::string name = DefaultName(kind);
    AddNamedObject(kind, name);
    return name;
}

// Slot ids run from 0 to kSegmentSlots − 1, each with no column.
void TableDesign::addSlots(dataset::DataSet& slots, const std::string& name) {
    for (int slot = 0; slot < kSegmentSlots; ++slot) {
        slots.append();
        slots.setValue("id", fb::Value::integer(slot));
        slots.setValue("name", fb::Value::text(name));
        slots.post();
    }
}

// Goes backward so that removing a row does not shift the rows still to be visited.
void TableDesign::removeRows(dataset::DataSet& data, const std::string& nameField,
                             const std::string& name) {
    for (int r = data.recordCount(); r >= 1; --r)
        if (NameAt(data, r, nameField) == name) {
            data.setRecNo(r);
            data.remove();
        }
}

// Deleting the primary key clears key_columns, and deleting the unnamed key ends its renaming by
// NameAfterTable. Slot rows go before master rows; a check or trigger has only its master row.
void TableDesign::DeleteObject(DesignKind kind, const std::string& name) {
    if (kind == DesignKind::Index) {
        if (const int row = FindObject(kind, name);
            row && containsNoCase(TextAt(dbc_index_m, row, "type"), "PRIMARY"))
            key_columns.clear();
        if (name == unnamed_pk) unnamed_pk.clear();
        removeRows(dbc_index, "name", name);
    }
    if (kind == DesignKind::ForeignKey) removeRows(dbc_foreign, "name", name);
    removeRows(Masters(kind), "name", name);
}

// A blank name throws the kind's empty text. Text equal to the old name stays as it is; anything
// else is read as typed and may throw. Duplicates are refused case-blind against this page's other
// names, and then, after the early return for an unchanged name, against names the database holds.
std::string TableDesign::RenameObject(DesignKind kind, const std::string& oldName,
                                      const std::string& typed) {
    const std::string text(rtl::trimBlanks(typed));
    if (text.empty()) throw UserError(namesOf(kind).empty);
    const std::string name = text == oldName ? text : TypedName(text);
    for (const std::string& other : Names(kind))
        if (other != oldName && rtl::sameAsciiNoCase(other, name))
            throw UserError(namesOf(kind).duplicate);
    if (name == oldName) return name;
    // Compared as it will read once "%s" is replaced by the table name.
    if (takenElsewhere(kind, oldName, NameAfterTable(name)))
        throw UserError(namesOf(kind).duplicate);
    if (kind == DesignKind::Index && oldName == unnamed_pk) unnamed_pk.clear();
    // An index named after its key follows the key's new name.
    const bool keyed = kind == DesignKind::Index || kind == DesignKind::ForeignKey;
    for (int r : rowsNamed(Masters(kind), oldName)) {
        std::vector<std::pair<std::string, fb::Value>> values{{"name", fb::Value::text(name)}};
        // Only a master whose index carried its own name follows the new name; a differently named
        // index keeps its name.
        if (keyed && NameAt(Masters(kind), r, "index_name") == oldName)
            values.emplace_back("index_name", fb::Value::text(name));
        SetFields(Masters(kind), r, values);
    }
    if (kind == DesignKind::Index) renameSlots(dbc_index, oldName, name);
    if (kind == DesignKind::ForeignKey) renameSlots(dbc_foreign, oldName, name);
    return name;
}

// A name the database held when last read for an object this design keeps: another table's,
// or one of this table's that still holds it. A name this design's objects give up (the
// renamed one's, a dropped or renamed object's) is free by the time the run takes it. Letter
// case aside, as the pages compare names.
bool TableDesign::takenElsewhere(DesignKind kind, const std::string& oldName,
                                 const std::string& name) const {
    // Starts with the old name, adds every baseline name found in the change logs, then removes
    // each name some object still holds, except this object's old name on its own page. A read
    // name blocks only if it is not given up. That membership is checked exactly, while the match
    // with the candidate is case-blind.
    std::set<std::string> givenUp{oldName};
    for (DesignKind page : {DesignKind::Index, DesignKind::ForeignKey, DesignKind::Check,
                            DesignKind::Trigger}) {
        const dataset::DataSet& masters = Masters(page);
        const int field = masters.requireField("name");
        for (const dataset::DeltaRow& row : masters.delta())
            if (!row.oldValues.empty()) givenUp.insert(NameText(row.oldValues[field]));
    }
    for (DesignKind page : {DesignKind::Index, DesignKind::ForeignKey, DesignKind::Check,
                            DesignKind::Trigger})
        for (const std::string& held : Names(page))
            if (page != kind || held != oldName) givenUp.erase(held);
    return std::any_of(taken_names.begin(), taken_names.end(), [&](const std::string& taken) {
        return !givenUp.count(taken) && rtl::sameAsciiNoCase(taken, name);
    });
}

void TableDesign::renameSlots(dataset::DataSet& slots, const std::string& oldName,
                              const std::string& newName) {
    for (int r : rowsNamed(slots, oldName))
        SetFields(slots, r, {{"name", fb::Value::text(newName)}});
}

// Throws when no such index exists. A non-empty type makes it a constraint, which is forced active
// and ascending. Setting a primary type rebuilds key_columns from its slots.
void TableDesign::SetIndex(const std::string& name, const IndexValues& values) {
    const int row = FindObject(DesignKind::Index, name);
    if (!row) throw UserError("要修改的对象不存在!");
    // A key's index is always active and ascending.
    const bool constraint = !values.type.empty();
    SetFields(dbc_index_m, row,
              {{"type", fb::Value::text(values.type)},
               {"flag", fb::Value::integer(values.flag)},
               {"inactive", fb::Value::integer(constraint ? 0 : values.inactive)},
               {"sort", fb::Value::integer(constraint ? 0 : values.sort)}});
    if (containsNoCase(values.type, "PRIMARY")) key_columns = IndexColumns(name);
}

// Throws when no such foreign key exists; its slots and markers are left as they are.
void TableDesign::SetForeignKey(const std::string& name, const ForeignKeyValues& values) {
    const int row = FindObject(DesignKind::ForeignKey, name);
    if (!row) throw UserError("要修改的对象不存在!");
    SetFields(dbc_foreign_m, row,
              {{"KEY_TABLE", fb::Value::text(values.key_table)},
               {"UPDATE_RULE", fb::Value::text(values.update_rule)},
               {"DELETE_RULE", fb::Value::text(values.delete_rule)}});
}

void TableDesign::SetCheck(const std::string& name, const std::string& clause) {
    const int row = FindObject(DesignKind::Check, name);
    if (!row) throw UserError("要修改的对象不存在!");
    SetFields(dbc_check, row, {{"sql", fb::Value::text(clause)}});
}

// A negative position is stored as 0.
void TableDesign::SetTrigger(const std::string& name, const TriggerValues& values) {
    const int row = FindObject(DesignKind::Trigger, name);
    if (!row) throw UserError("要修改的对象不存在!");
    SetFields(dbc_trigger, row,
              {{"postion", fb::Value::integer(std::max(values.postion, 0))},
               {"event", fb::Value::integer(values.event)},
               {"inactive", fb::Value::integer(values.inactive)},
               {"sql", fb::Value::text(values.sql)}});
}

// Sets the slot with that id; an id no slot has changes nothing but the marker refresh. A primary
// key's change reaches key_columns as well.
void TableDesign::SetIndexColumn(const std::string& name, int slot, const std::string& column) {
    for (int r : rowsNamed(dbc_index, name))
        if (IntAt(dbc_index, r, "id") == slot)
            SetFields(dbc_index, r, {{"field", fb::Value::text(column)}});
    refreshIndexMarker(name);
    if (const int row = FindObject(DesignKind::Index, name);
        row && containsNoCase(TextAt(dbc_index_m, row, "type"), "PRIMARY"))
        key_columns = IndexColumns(name);
}

// Both columns of the pair are set together on the slot with that id.
void TableDesign::SetForeignKeyColumns(const std::string& name, int slot,
                                       const std::string& column, const std::string& keyColumn) {
    for (int r : rowsNamed(dbc_foreign, name))
        if (IntAt(dbc_foreign, r, "id") == slot)
            SetFields(dbc_foreign, r,
                      {{"ref_field", fb::Value::text(column)},
                       {"key_field", fb::Value::text(keyColumn)}});
    refreshForeignKeyMarkers(name);
}

// Filled slots in id order, with gaps closed: slot 0 empty and slot 1 "A" give {"A"}.
std::vector<std::string> TableDesign::IndexColumns(const std::string& name) const {
    std::vector<std::pair<int, std::string>> slots;
    for (int r : rowsNamed(dbc_index, name))
        if (std::string column = NameAt(dbc_index, r, "field"); !column.empty())
            slots.emplace_back(IntAt(dbc_index, r, "id"), std::move(column));
    std::stable_sort(slots.begin(), slots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> columns;
    for (auto& slot : slots) columns.push_back(std::move(slot.second));
    return columns;
}

// Pairs of (this table's column, referenced column), only from slots where both are filled, in id
// order.
std::vector<std::pair<std::string, std::string>> TableDesign::ForeignKeyColumns(
    const std::string& name) const {
    std::vector<std::pair<int, std::pair<std::string, std::string>>> slots;
    for (int r : rowsNamed(dbc_foreign, name)) {
        std::string column = NameAt(dbc_foreign, r, "ref_field");
        std::string key = NameAt(dbc_foreign, r, "key_field");
        if (!column.empty() && !key.empty())
            slots.push_back({IntAt(dbc_foreign, r, "id"), {std::move(column), std::move(key)}});
    }
    std::stable_sort(slots.begin(), slots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto& slot : slots) pairs.push_back(std::move(slot.second));
    return pairs;
}

// The markers hold the object's whole column lists, so that a change of its slots changes
// its master row, and the script re-creates the object.
void TableDesign::refreshIndexMarker(const std::string& name) {
    // Edits the master only when the joined list differs, so an unchanged index stays unmodified.
    const int row = FindObject(DesignKind::Index, name);
    const std::string marker = joined(IndexColumns(name));
    if (row && NameAt(dbc_index_m, row, "key_field") != marker)
        SetFields(dbc_index_m, row, {{"key_field", fb::Value::text(marker)}});
}

// cur_field gets this table's columns and key_field the referenced ones, both from
// ForeignKeyColumns and written only when one of them differs.
void TableDesign::refreshForeignKeyMarkers(const std::string& name) {
    const int row = FindObject(DesignKind::ForeignKey, name);
    if (!row) return;
    std::vector<std::string> columns, keys;
    for (const auto& [column, key] : ForeignKeyColumns(name)) {
        columns.push_back(column);
        keys.push_back(key);
    }
    if (NameAt(dbc_foreign_m, row, "cur_field") != joined(columns) ||
        NameAt(dbc_foreign_m, row, "key_field") != joined(keys))
        SetFields(dbc_foreign_m, row,
                  {{"cur_field", fb::Value::text(joined(columns))},
                   {"key_field", fb::Value::text(joined(keys))}});
}

// The first index whose type contains PRIMARY, skipping one marked dropped; empty when there is
// none.
std::string TableDesign::PrimaryKeyName() const {
    for (int r = 1; r <= dbc_index_m.recordCount(); ++r) {
        const std::string name = NameAt(dbc_index_m, r, "name");
        if (containsNoCase(TextAt(dbc_index_m, r, "type"), "PRIMARY") &&
            (dropped_pk.empty() || name != dropped_pk))
            return name;
    }
    return {};
}

// --- typed names ---

std::string TableDesign::TypedName(const std::string& typed) const {
    // Below dialect 3, a name that would need quotes is refused.
    std::string name = ObjectNameFromTyped(typed);
    if (dialect < 3 && ObjectNameNeedsQuotes(name)) throw InvalidObjectNameError(name);
    return name;
}

// A cell shows a stored name as it stands, without the quotes SQL may need: committing the
// cell unchanged must not read that text as typed.
std::string TableDesign::cellName(const std::string& held, const fb::Value& typed) const {
    // Text equal to the held name after cutting padding keeps the held name. Otherwise the trimmed
    // text is used: empty or equal text as it stands, anything else read as typed.
    if (NameText(typed) == held) return held;
    const std::string text = TrimmedText(typed);
    return text.empty() || text == held ? text : TypedName(text);
}

// --- baseline ---

bool TableDesign::HasChanges() const {
    // Any dataset with logged changes, a key marked dropped, or an edited remark counts as a
    // change.
    for (const dataset::DataSet* d : {&dbc_field, &dbc_index_m, &dbc_index, &dbc_foreign_m,
                                      &dbc_foreign, &dbc_check, &dbc_trigger})
        if (d->changeCount() > 0) return true;
    return !dropped_pk.empty() || remark != table_remark;
}

// The dropped key's rows are removed before merging, so their removal becomes part of the
// baseline.
void TableDesign::MergeChangeLogs() {
    // The run dropped the key: its rows go too.
    if (!dropped_pk.empty()) {
        removeRows(dbc_index, "name", dropped_pk);
        removeRows(dbc_index_m, "name", dropped_pk);
        dropped_pk.clear();
    }
    // The index page's names as the run gave them to the new table; the table exists now,
    // so they are never formatted again.
    if (is_new && design_kind == DesignKind::Table) {
        // Every new name is worked out before any is written. Writing the unnamed key's master
        // first would make its new name taken when its slot rows are worked out, and they would
        // get a different one, such as "PK_T1".
        std::vector<std::tuple<dataset::DataSet*, int, std::string>> named;
        for (dataset::DataSet* d : {&dbc_index_m, &dbc_index})
            for (int r = 1; r <= d->recordCount(); ++r)
                if (std::string after = NameAfterTable(NameAt(*d, r, "name"));
                    after != NameAt(*d, r, "name"))
                    named.emplace_back(d, r, std::move(after));
        for (const auto& [d, r, after] : named)
            SetFields(*d, r, {{"name", fb::Value::text(after)}});
        // After this, NameAfterTable no longer formats names or renames the unnamed key.
        unnamed_pk.clear();
        is_new = false;
    }
    for (dataset::DataSet* d : {&dbc_field, &dbc_index_m, &dbc_index, &dbc_foreign_m,
                                &dbc_foreign, &dbc_check, &dbc_trigger})
        d->mergeChangeLog();
    table_remark = remark;
    // base_count keeps the append counter the merged rows reached, and table_remark the remark
    // they were saved with.
    base_count = append_counter;
}
