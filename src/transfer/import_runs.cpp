// The query and sheet modes: the rows of one query, or of a sheet, into one target table.
#include "platform/rtl/text_trim.h"
#include "transfer/firebird_catalog.h"
#include "transfer/transfer_run.h"

namespace transfer {

namespace {

// A sheet cell as the conversion reads it; the cell gives its value and texts up.
SourceCell sheetSourceCell(SheetCell& sheet) {
    SourceCell cell{std::move(sheet.value), false, true, std::move(sheet.text)};
    cell.noCalendarDay = sheet.noCalendarDay;
    cell.textShown = sheet.textShown;
    cell.shownAsNumber = sheet.shownAsNumber;
    cell.number = sheet.number;
    return cell;
}

std::string summaryCounts(std::int64_t rows, std::int64_t ok, std::int64_t failed) {
    return " 记录：" + std::to_string(rows) + "　成功：" + std::to_string(ok) + " 失败：" +
           std::to_string(failed);
}

// What both modes share: the target table, one link per chosen column row, the counters.
class ImportRun : public TransferRun {
protected:
    ImportRun(fb::Connection& target, TransferHost& host, const std::string& table,
              std::vector<ColumnEntry> columns)
        : m_host(host),
          m_table(target, ResolveTargetTable(UserTableNames(target), table), TargetDialect(target)),
          m_columns(std::move(columns)) {}

    // Links the chosen rows, each with its position in the column list.
    void linkChosen() {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].sel != Choice::Yes) continue;
            const std::string name = TargetColumnOf(m_columns[i].to_name, m_columns[i].from_name);
            m_links.push_back({name, m_table.fieldIndex(name)});
            m_rowOfLink.push_back(static_cast<int>(i));
        }
        m_writer = std::make_unique<RowWriter>(m_table, m_links);
    }

    void reportUnlinked() {
        for (const FieldLink& link : m_links)
            if (!m_writer->writes(static_cast<int>(&link - m_links.data())))
                m_host.log("来源字段:" + link.name + ",不存在与目标表:" + m_table.name() + "之中");
    }

    std::function<void(const std::string&)> detailLogger(std::int64_t row) {
        return [this, row](const std::string& text) {
            m_host.log(ConversionLine("", m_table.name(), row, text));
        };
    }

    TransferHost& m_host;
    TargetTable m_table;
    std::vector<ColumnEntry> m_columns;
    std::vector<FieldLink> m_links;
    std::vector<int> m_rowOfLink;  // per link: its row in the column list
    std::unique_ptr<RowWriter> m_writer;
    std::int64_t m_ok = 0;
    std::int64_t m_failed = 0;
    bool m_first = true;
};

// The query's rows are read whole when the run starts, as its count is the progress maximum.
class QueryRun : public ImportRun {
public:
    QueryRun(fb::Connection& target, TransferHost& host, TransferSource& source,
             const std::string& query, const std::string& table, std::vector<ColumnEntry> columns)
        : ImportRun(target, host, table, std::move(columns)) {
        std::unique_ptr<SourceRows> rows = source.select(query);
        m_fields = rows->fields();
        std::vector<fb::Value> row;
        while (rows->next(row)) m_rows.push_back(row);
        linkChosen();
        for (int row : m_rowOfLink) m_sourceOfLink.push_back(sourceIndexOf(row));
        m_host.progress(0, static_cast<std::int64_t>(m_rows.size()), "");
    }

    bool step() override {
        const std::int64_t position = static_cast<std::int64_t>(m_next);
        if (m_next >= m_rows.size()) {
            m_host.log("从查询导入数据至表 " + m_table.name() +
                       summaryCounts(position, m_ok, position - m_ok));
            return false;
        }
        if (m_first) reportUnlinked();
        const std::vector<fb::Value>& row = m_rows[m_next];
        const std::int64_t recNo = position + 1;
        const auto detail = detailLogger(recNo);
        bool ok = true;
        m_writer->startRow();
        for (std::size_t i = 0; ok && i < m_links.size(); ++i) {
            const int source = m_sourceOfLink[i];
            const SourceCell cell = source < 0
                                        ? SourceCell{}
                                        : FieldCell(row[static_cast<std::size_t>(source)],
                                                    m_fields[static_cast<std::size_t>(source)]);
            ok = m_writer->fill(static_cast<int>(i), cell, detail).ok;
        }
        if (ok) {
            try {
                m_writer->apply();
                ++m_ok;
            } catch (const UserError& e) {
                m_host.log("行:" + std::to_string(recNo) + ":" + e.what());
            }
        }
        ++m_next;
        const std::int64_t total = static_cast<std::int64_t>(m_rows.size());
        m_host.progress(recNo, total,
                        "进度: " + std::to_string(recNo) + " / " + std::to_string(total));
        m_first = false;
        return true;
    }

private:
    // Column row i lists the query's column i, named apart from the others; a name found
    // elsewhere means the query's columns changed since they were listed.
    int sourceIndexOf(int row) const {
        const std::string name(rtl::cutPadding(m_columns[static_cast<std::size_t>(row)].from_name));
        if (static_cast<std::size_t>(row) < m_fields.size() &&
            m_fields[static_cast<std::size_t>(row)].name == name)
            return row;
        return sourceIndex(name);
    }

    int sourceIndex(const std::string& name) const {
        std::vector<std::string> names;
        for (const SourceField& field : m_fields) names.push_back(field.name);
        const std::string found = FindName(names, name);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!found.empty() && names[i] == found) return static_cast<int>(i);
        return -1;
    }

    std::vector<SourceField> m_fields;
    std::vector<std::vector<fb::Value>> m_rows;
    std::vector<int> m_sourceOfLink;
    std::size_t m_next = 0;
};

// Sheet rows from the one below the header row to the sheet's last row; the first row whose
// chosen cells are all empty ends the import.
class SheetRun : public ImportRun {
public:
    SheetRun(fb::Connection& target, TransferHost& host, SheetSource& sheet,
             const std::string& table, std::vector<ColumnEntry> columns, int titleRow,
             int returnColumn)
        : ImportRun(target, host, table, std::move(columns)), m_sheet(sheet),
          m_nextRow(titleRow + 1), m_lastRow(sheet.rowCount()), m_returnColumn(returnColumn) {
        linkChosen();
        m_host.progress(m_position, m_maximum, "");
    }

    bool step() override {
        if (m_nextRow > m_lastRow || !copyRow(m_nextRow)) {
            m_host.log("导入数据至表 " + m_table.name() +
                       summaryCounts(m_failed + m_ok, m_ok, m_failed));
            return false;
        }
        ++m_nextRow;
        m_first = false;
        return true;
    }

private:
    // False for an empty row, which ends the import uncounted.
    bool copyRow(int r) {
        std::vector<SheetCell> cells;
        bool empty = true;
        for (int row : m_rowOfLink) {
            cells.push_back(m_sheet.cell(r, row + 1));
            if (!cells.back().text.empty() || !cells.back().refusal.empty()) empty = false;
        }
        if (empty) return false;
        if (m_first) reportUnlinked();
        const auto detail = detailLogger(r);
        FillResult filled;
        m_writer->startRow();
        for (std::size_t i = 0; filled.ok && i < cells.size(); ++i) {
            if (!cells[i].refusal.empty()) {
                filled = m_writer->refuse(static_cast<int>(i), cells[i].refusal, detail);
                continue;
            }
            filled = m_writer->fill(static_cast<int>(i), sheetSourceCell(cells[i]), detail);
        }
        if (filled.ok) {
            applyRow(r);
        } else {
            // A required column left null is only logged; a value that cannot be converted is
            // marked like a row the database refused.
            if (m_returnColumn > 0 && !filled.unconverted.empty())
                m_sheet.markCell(r, m_returnColumn, filled.unconverted);
            ++m_failed;
        }
        if (m_maximum < r) m_maximum += 100;
        ++m_position;
        m_host.progress(m_position, m_maximum,
                        "进度: " + std::to_string(m_position) + " / " + std::to_string(m_maximum));
        return true;
    }

    void applyRow(int r) {
        try {
            m_writer->apply();
            ++m_ok;
        } catch (const UserError& e) {
            if (m_returnColumn > 0) m_sheet.markCell(r, m_returnColumn, e.what());
            ++m_failed;
            m_host.log("行:" + std::to_string(r) + ":" + e.what());
        }
    }

    SheetSource& m_sheet;
    int m_nextRow;
    int m_lastRow;
    int m_returnColumn;
    std::int64_t m_position = 1;
    std::int64_t m_maximum = 100;
};

}  // namespace

std::unique_ptr<TransferRun> MakeQueryRun(fb::Connection& target, TransferHost& host,
                                          TransferSource& source, const std::string& query,
                                          const std::string& table,
                                          std::vector<ColumnEntry> columns) {
    return std::make_unique<QueryRun>(target, host, source, query, table, std::move(columns));
}

std::unique_ptr<TransferRun> MakeSheetRun(fb::Connection& target, TransferHost& host,
                                          SheetSource& sheet, const std::string& table,
                                          std::vector<ColumnEntry> columns, int titleRow,
                                          int returnColumn) {
    return std::make_unique<SheetRun>(target, host, sheet, table, std::move(columns), titleRow,
                                      returnColumn);
}

}  // namespace transfer
