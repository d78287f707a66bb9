// The table designer's model: a table's columns, keys, indexes, foreign keys, checks and
// triggers in client datasets whose change logs record the user's edits, and those edits.
// No widgets: the form TF_table shows it, tests and the script tool drive it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dataset/data_set.h"

// What a designer designs: the obj_kind values of the object tree.
enum class DesignKind : std::uint8_t {
    Table = 0,
    View = 1,
    Index = 4,
    Check = 5,
    Trigger = 6,
    ForeignKey = 7,
};

// Firebird 3 keeps names of at most 31 bytes.
inline constexpr std::size_t kMaxNameBytes = 31;
// The longest start of a UTF-8 name within that many bytes that ends on a character.
std::string NameWithinBytes(const std::string& name, std::size_t bytes);
// The first of stem, stem1, stem2, ... that is not taken, each cut on a character boundary
// to stay within kMaxNameBytes, number included.
std::string UniqueName(const std::string& stem,
                       const std::function<bool(const std::string&)>& taken);

// Firebird keeps at most 16 columns in one index, so every key fits into this many slots.
inline constexpr int kSegmentSlots = 16;

// The values a panel shows of one index, foreign key, check or trigger.
struct IndexValues {
    std::string type;  // "PRIMARY KEY", "UNIQUE", or empty for a plain index
    int flag = 0;      // plain index: 1 unique
    int inactive = 0;
    int sort = 0;  // 1 descending
};
struct ForeignKeyValues {
    std::string key_table;  // the referenced table
    std::string update_rule;
    std::string delete_rule;
};
struct TriggerValues {
    int postion = 0;
    int event = 0;  // the catalog's trigger-type code
    int inactive = 0;
    std::string sql;
};

class TableDesign {
public:
    TableDesign();
    TableDesign(const TableDesign&) = delete;
    TableDesign& operator=(const TableDesign&) = delete;

    DesignKind design_kind = DesignKind::Table;
    std::string table_name;   // empty for a table that does not exist yet
    std::string object_name;  // the object to select first; a new view's name
    bool is_new = false;
    bool script_only = false;
    int dialect = 3;  // of the database the script runs on: names are quoted for it
    std::vector<std::string> key_columns;  // the primary key's columns, in the key's order
    std::string dropped_pk;  // a primary key removed by clearing every key flag
    // The primary key named while the new table had no name ("PK_%s"): it takes the table's
    // name once the table has one, as a name the designer makes.
    std::string unnamed_pk;
    int base_count = 0;
    int append_counter = 0;
    // Comments are kept whole, blanks at their ends included, as the catalog holds them.
    std::string table_remark;  // the comment as loaded or last applied
    std::string remark;        // the comment as edited
    // A global temporary table's rows on commit, "DELETE" or "PRESERVE"; empty for a
    // persistent table.
    std::string temporary_rows;
    // The index, constraint and trigger names the database held when last read: the names the
    // designer makes stay apart from them.
    std::vector<std::string> taken_names;
    bool fk_loaded = false, index_loaded = false, check_loaded = false, trigger_loaded = false;
    // The designed table's completion entries, which the SQL editors' popup offers.
    std::string own_entries;

    dataset::DataSet dbc_field;
    dataset::DataSet dbc_index_m;
    dataset::DataSet dbc_index;
    dataset::DataSet dbc_foreign_m;
    dataset::DataSet dbc_foreign;
    dataset::DataSet dbc_check;
    dataset::DataSet dbc_trigger;

    // --- columns (record numbers are 1-based positions in dbc_field) ---
    // Rows of dbc_field in field_pos order.
    std::vector<int> ColumnOrder() const;
    int FindColumn(const std::string& name) const;  // ignores case; 0 when absent
    // Without insertBefore the row goes last (append_counter + 1); with it, halfway between
    // that row and the one before it in field_pos order.
    int AppendColumn(int insertBefore = 0);
    // field_name and field_alia take the user's text as a typed name (TypedName); a text that
    // is the name the cell holds, or a blank, stays as it is. A new field_name renames the
    // column in the index and foreign-key slots too, once no other column has that name.
    void SetColumnValue(int recNo, const std::string& field, const fb::Value& value);
    void DeleteColumn(int recNo);
    // A key column becomes not nullable; clearing the flag leaves the column as it is.
    void ToggleKey(int recNo);
    void FlagKeyColumns();
    // The dragged columns land, in their order, evenly spaced just before the target row.
    void MoveColumns(const std::vector<std::string>& names, int targetRecNo);
    // Key columns, new_pos and the primary-key constraint follow the column grid's key flags.
    // A key the database holds keeps the order of its columns; columns flagged since follow
    // in grid order. With a key left, showKey is given its name before the key's columns are
    // written: a window shows the key and may refuse to go on by throwing.
    void SyncPrimaryKeyIndex(const std::function<void(const std::string& pk)>& showKey = {});
    // Columns renamed since the baseline: old name -> current name.
    std::map<std::string, std::string> ColumnRenames() const;
    // The same, to the name the slots hold each column by: its current name, or the one it had
    // while its new name is still another column's too.
    std::map<std::string, std::string> SlotColumnRenames() const;
    // The index (kind Index) or foreign-key (kind ForeignKey) slots holding a renamed column
    // take its new name, the name the script's ALTER COLUMN ... TO gives it; the referenced
    // columns of a key that refers to this table follow as well.
    void RenameSlotColumns(DesignKind kind, const std::map<std::string, std::string>& renames);

    // --- objects of the side pages ---
    dataset::DataSet& Masters(DesignKind kind);
    const dataset::DataSet& Masters(DesignKind kind) const;
    // Names in the order of their master rows; for indexes without a dropped primary key.
    std::vector<std::string> Names(DesignKind kind) const;
    int FindObject(DesignKind kind, const std::string& name) const;  // exact; 0 when absent
    // "PK_", "RF_", "CK_", "TG_" + table name, numbered from 1 when that name is taken by an
    // object of the design or one of taken_names (letter case aside); cut on a character
    // boundary to stay within kMaxNameBytes, number included.
    std::string DefaultName(DesignKind kind) const;
    // The name a script and a run give an index or key of the index page: unnamed_pk made
    // after the table; in a new table each "%s" of a name replaced by the table's name, once
    // (what the table's name brings is not replaced again); any other name as it stands.
    std::string NameAfterTable(const std::string& name) const;
    std::string AddObject(DesignKind kind);
    // A master row of that name with its empty slots (loaders give catalog names); its recNo.
    int AddNamedObject(DesignKind kind, const std::string& name);
    void DeleteObject(DesignKind kind, const std::string& name);
    // The typed name (TypedName; the old name as it stands stays) after the checks for an
    // empty name, another object's name and a name the database holds for an index,
    // constraint or trigger not of this design (taken_names); returns the object's name.
    std::string RenameObject(DesignKind kind, const std::string& oldName, const std::string& typed);
    void SetIndex(const std::string& name, const IndexValues& values);
    void SetForeignKey(const std::string& name, const ForeignKeyValues& values);
    void SetCheck(const std::string& name, const std::string& clause);
    void SetTrigger(const std::string& name, const TriggerValues& values);
    // Slot 0 .. kSegmentSlots-1 of an index (column) or foreign key (this table's column and
    // the referenced one); an empty column frees the slot.
    void SetIndexColumn(const std::string& name, int slot, const std::string& column);
    void SetForeignKeyColumns(const std::string& name, int slot, const std::string& column,
                              const std::string& keyColumn);
    // The columns of the filled slots in slot order (for a foreign key: pairs with both set).
    std::vector<std::string> IndexColumns(const std::string& name) const;
    std::vector<std::pair<std::string, std::string>> ForeignKeyColumns(
        const std::string& name) const;
    std::string PrimaryKeyName() const;  // the listed primary key, empty when none

    // The name the catalog will hold for a name the user typed, which is what the model keeps:
    // a plain identifier upper-cased, a quoted one exactly. A name this design's dialect cannot
    // write is refused as mistyped, as the object dialogs refuse it.
    std::string TypedName(const std::string& typed) const;

    // --- baseline ---
    bool HasChanges() const;
    // After a successful run: the current state becomes the baseline.
    void MergeChangeLogs();

private:
    std::string cellName(const std::string& held, const fb::Value& typed) const;
    std::string slotName(int recNo) const;
    bool takenElsewhere(DesignKind kind, const std::string& oldName,
                        const std::string& name) const;
    void followRenamesInSlots();
    std::map<std::string, std::string> renamesSinceBaseline(bool asSlotsHoldThem) const;
    std::string defaultName(DesignKind kind, const std::string& base,
                            const std::string& except) const;
    void addSlots(dataset::DataSet& segments, const std::string& name);
    void renameSlots(dataset::DataSet& segments, const std::string& oldName,
                     const std::string& newName);
    void removeRows(dataset::DataSet& data, const std::string& nameField, const std::string& name);
    void refreshIndexMarker(const std::string& name);
    void refreshForeignKeyMarkers(const std::string& name);
    bool refersToThisTable(const std::string& foreignKey) const;
    std::vector<std::string> keyOrder(const std::string& pk,
                                      const std::vector<std::string>& flagged);
    void placePrimaryKeyColumns(const std::string& pk);
};

// Reading and writing rows of the designer's datasets without moving anything else.
std::string TextAt(const dataset::DataSet& data, int recNo, const std::string& field);
int IntAt(const dataset::DataSet& data, int recNo, const std::string& field);
double RealAt(const dataset::DataSet& data, int recNo, const std::string& field);
// A value's text, trimmed of blanks; a value's whole number, 0 for null or no number.
std::string TrimmedText(const fb::Value& value);
int WholeNumber(const fb::Value& value);
// A name's text: only trailing blanks (the catalog's padding) are cut, as a blank that begins
// a name is part of it.
std::string NameText(const fb::Value& value);
std::string NameAt(const dataset::DataSet& data, int recNo, const std::string& field);
// Edits the row, sets the fields and posts.
void SetFields(dataset::DataSet& data, int recNo,
               const std::vector<std::pair<std::string, fb::Value>>& values);
