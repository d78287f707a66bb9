// Inside the engine: one run of a mode, and the writer that fills and applies target rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "transfer/target_table.h"
#include "transfer/transfer_engine.h"
#include "transfer/value_convert.h"

namespace transfer {

class TransferRun {
public:
    virtual ~TransferRun() = default;
    virtual bool step() = 0;  // false once the run has ended
};

std::unique_ptr<TransferRun> MakeTableRun(fb::Connection& target, TransferHost& host,
                                          TransferSource& source, TransferPlan plan,
                                          std::vector<ColumnEntry> columns,
                                          TableModeOptions options);
std::unique_ptr<TransferRun> MakeQueryRun(fb::Connection& target, TransferHost& host,
                                          TransferSource& source, const std::string& query,
                                          const std::string& table,
                                          std::vector<ColumnEntry> columns);
std::unique_ptr<TransferRun> MakeSheetRun(fb::Connection& target, TransferHost& host,
                                          SheetSource& sheet, const std::string& table,
                                          std::vector<ColumnEntry> columns, int titleRow,
                                          int returnColumn);

// Where each source value goes: `target` is the column's index in the target table, -1 when
// the table has no such column.
struct FieldLink {
    std::string name;  // the name the log gives the value
    int target = -1;
};

// Whether a row may still be applied after a value went in; `unconverted` is the reason when a
// value could not be converted (a sheet marks its row with it).
struct FillResult {
    bool ok = true;
    std::string unconverted;
};

// The cell of a source field's value.
inline SourceCell FieldCell(fb::Value value, const SourceField& field) {
    SourceCell cell{std::move(value), field.blob, false, {}};
    cell.fixedChar = field.fixedChar;
    return cell;
}

// The target rows of one table: the insert of every linked, modifiable column is prepared once;
// each row converts its values into it and applies it on its own.
class RowWriter {
public:
    RowWriter(TargetTable& table, const std::vector<FieldLink>& links);

    // Whether link i reaches a column that takes values.
    bool writes(int link) const { return m_slot.at(static_cast<std::size_t>(link)) >= 0; }
    void startRow();
    // Converts the value for link i; each detail goes to `detail`. Not ok when the row must not
    // be applied.
    FillResult fill(int link, const SourceCell& cell,
                    const std::function<void(const std::string&)>& detail);
    // A value link i cannot have: the row fails with `reason` when the link writes a column.
    FillResult refuse(int link, const std::string& reason,
                      const std::function<void(const std::string&)>& detail);
    void apply();  // throws fb::Error when the database refuses the row

private:
    TargetTable& m_table;
    std::vector<int> m_target;  // per link
    std::vector<int> m_slot;    // per link: its place in the insert, -1 when none
    std::vector<fb::Value> m_values;
    Conversion m_conversion;  // each value's, kept for its buffers
};

// "0001": the 1-based place of a table in the plan.
std::string TableNumber(std::size_t index);
// The line every conversion detail is logged with.
std::string ConversionLine(const std::string& source, const std::string& target, std::int64_t row,
                           const std::string& detail);
// The target connection's statements use the dialect its database was created in.
int TargetDialect(fb::Connection& target);

}  // namespace transfer
