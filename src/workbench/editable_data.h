// The rows of an editor tab bound to one table: its key columns from the catalog, the tab's
// select opened as an editable dataset, and saving the edits back to that table by key.
// Widget-free: the data page shows it and asks the user; tests drive it directly.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/query.h"
#include "platform/rtl/name_value_list.h"
#include "workbench/sqledit/keyword_lists.h"

namespace fb {
class Connection;
}

// The table a select reads: the first word after "from" outside parentheses, in catalog form
// (upper-cased; a name in double quotes is one word, kept as written); "" when there is none.
// Strings and comments are skipped.
std::string DetectTableName(std::string_view text,
                            TSQLDialect dialect = TSQLDialect::sqlInterbase6);

// A value typed into a cell: empty is null, a whole number in an integer column an integer, a
// number in a float column that double; any other text goes as it stands and the database
// converts it when it is saved.
fb::Value CellValue(const std::string& text, const fb::FieldDef& field);
// Why a typed text kept by CellValue cannot be saved into its column, "" when the database may
// read it: a fraction or a number past the range of an integer column, an infinity, a
// not-a-number or a number past the range of a float column. The text is the database's own
// for such a literal; a save refuses the row with it, naming the column.
std::string CellValueRefusal(const fb::FieldDef& field, const fb::Value& value);

class EditableData {
public:
    EditableData();
    EditableData(const EditableData&) = delete;
    EditableData& operator=(const EditableData&) = delete;

    // The tab's database connection; null unbinds it from any database.
    void setConnection(fb::Connection* connection);
    fb::Connection* connection() const { return m_connection; }

    // Binds the tab to the table (trailing blanks cut: a leading one is part of a name; ""
    // unbinds); a name other than the bound one (compared with case) reloads the key columns.
    // Throws fb::Error from the catalog.
    void SetEditTable(std::string_view table);
    const std::string& editTable() const { return m_table; }
    bool bound() const { return !m_table.empty(); }

    // One line per column of the table, "NAME=Y" for a key column and "NAME=N" otherwise.
    void LoadKeyFields();
    const rtl::NameValueList& keyList() const { return m_keys; }
    // A primary-key or unique-constraint index gave the key columns.
    bool keyFound() const { return m_keyFound; }

    // Asked when the select names another table than the bound one: the detected name, upper
    // case unless quoted, is offered; the answer ("" stops) becomes the bound table, its blanks
    // cut unless it is the name as offered.
    using AskTableName = std::function<std::string(const std::string& detected)>;
    // Runs the select, in the database's own dialect, in a read transaction that is rolled back
    // afterwards, and opens its rows read-only with the apply flags of the bound table's
    // columns. False when the user gave no table name. Throws TransactionBusyError when the
    // connection is already in a transaction, fb::Error from the database.
    bool OpenEditableData(const std::string& selectText, const AskTableName& askTableName);

    // dbc_m: the rows the grid shows and edits.
    dataset::DataSet& rows() { return m_rows; }
    const dataset::DataSet& rows() const { return m_rows; }
    // A field the user may edit: a stored column of the bound table.
    bool editableField(int field) const;
    // "数据(" + table + ")", the caption of the data page.
    std::string caption() const { return "数据(" + m_table + ")"; }

    // Editing commands: each makes the rows writable first.
    void AppendRow();
    void InsertRow();
    void EditRow();
    // Down past the last row: a new row as AppendRow makes, while the rows take edits and the
    // current row is not a new row still empty. False when no row was made.
    bool AppendPastLast();
    // Deletes the rows at these 1-based positions.
    void DeleteRows(std::vector<int> recNos);
    // Logged changes, a new row, or a row being edited with a value it did not hold.
    bool hasChanges() const;

    // Writes the change log to the table, names written and statements prepared in the
    // database's own dialect, in one transaction of its own, all or nothing; on success the
    // log is merged and the rows are read-only again. On failure the log stays as it was, rows
    // writable, and a dataset::ApplyError naming the refused row's key and columns in front of
    // the database's text reaches the caller.
    // Throws TransactionBusyError when the connection is in a transaction.
    void Save();
    // Undoes every change; the rows become read-only.
    void CancelChanges();
    // Undoes the last logged change; false when there is none.
    bool UndoLastChange();

private:
    fb::Connection& requireConnection() const;
    void readColumns(fb::Connection& connection);
    std::string keyIndexName(fb::Connection& connection);
    void readKeySegments(fb::Connection& connection, const std::string& index);
    bool tableColumn(int field) const;
    void setApplyFlags();
    void makeWritable();

    fb::Connection* m_connection = nullptr;
    std::string m_table;
    rtl::NameValueList m_keys;
    rtl::NameValueList m_computed;  // computed columns: shown, never written
    bool m_keyFound = false;
    std::optional<std::string> m_keysTable;  // the table the key list was read for
    fb::Query m_select;                      // dbs_m
    dataset::Provider m_provider;            // prd_M
    dataset::DataSet m_rows;                 // dbc_m
};
