// The table mode: all deletes first, children before parents, then each planned table row by
// row, through one prepared insert per table.
#include <charconv>
#include <functional>

#include "platform/fb/query.h"
#include "platform/rtl/text_trim.h"
#include "foundation/ddl_text.h"
#include "transfer/transfer_run.h"

namespace transfer {

namespace {

std::string withCondition(std::string sql, const std::string& condition) {
    if (!rtl::trimBlanks(condition).empty()) sql += " " + condition;
    return sql;
}

// The statements of one table: with mapping rows, the chosen source columns and the target
// columns they go to (the column of the same name when none is given); otherwise every source
// column into the target column of its name.
struct TableSelect {
    std::string sourceSql;
    std::vector<std::string> targetNames;  // per source column; empty: by the source's names
};

class TableRun : public TransferRun {
public:
    TableRun(fb::Connection& target, TransferHost& host, TransferSource& source,
             TransferPlan plan, std::vector<ColumnEntry> columns, TableModeOptions options)
        : m_target(target), m_host(host), m_source(source), m_plan(std::move(plan)),
          m_columns(std::move(columns)), m_options(std::move(options)),
          m_dialect(TargetDialect(target)), m_deletes(m_plan.deleteOrder()),
          m_detail([this](const std::string& text) { logDetail(text); }) {
        for (const std::string& note : m_plan.notes) m_host.log(note);
    }

    bool step() override {
        if (m_nextDelete < m_deletes.size()) return deleteNext();
        if (m_options.deleteOnly) return false;
        if (!m_table) {
            if (m_index >= m_plan.tables.size()) return false;
            startTable();
            return true;
        }
        copyRow();
        return true;
    }

private:
    struct OpenTable {
        std::unique_ptr<SourceRows> rows;
        std::unique_ptr<TargetTable> table;
        std::unique_ptr<RowWriter> writer;
        std::vector<FieldLink> links;
        std::vector<SourceCell> cells;  // per source field; each row moves its values in
        std::int64_t total = 0;
        std::string panelTail;  // " / " and the total, after each row's position
        std::int64_t position = 0;
        std::int64_t ok = 0;
        bool first = true;
    };

    const PlannedTable& planned() const { return m_plan.tables[m_index]; }
    std::string number() const { return TableNumber(m_index); }

    bool deleteNext() {
        const std::size_t index = static_cast<std::size_t>(m_deletes[m_nextDelete++]);
        const std::string& table = m_plan.tables[index].target;
        const std::string head = TableNumber(index) + "：删除数据 " + table;
        try {
            fb::Query statement(&m_target,
                                withCondition("delete from " + ObjectNameInSql(table, m_dialect),
                                              m_options.deleteCondition));
            statement.setDialect(m_dialect);
            statement.setParamCheck(false);
            const std::uint64_t count = statement.execute();
            m_host.log(head + " 行数: " + std::to_string(count));
            return true;
        } catch (const UserError& e) {
            const std::string text = head + " 失败: " + e.what();
            m_host.log(text);
            m_host.deleteFailed(text);
            return false;
        }
    }

    TableSelect buildSelect() const {
        const std::string& source = planned().source;
        std::string columns;
        TableSelect select;
        for (int row : ColumnsOfTable(m_columns, source)) {
            const ColumnEntry& entry = m_columns[static_cast<std::size_t>(row)];
            if (entry.sel != Choice::Yes) continue;
            columns += (columns.empty() ? "" : ", ") + m_source.quoteName(entry.from_name);
            select.targetNames.push_back(TargetColumnOf(entry.field_name, entry.from_name));
        }
        if (columns.empty()) columns = "*";
        select.sourceSql = withCondition(
            "select " + columns + " from " + m_source.quoteName(source), m_options.condition);
        return select;
    }

    void startTable() {
        const PlannedTable& p = planned();
        try {
            auto open = std::make_unique<OpenTable>();
            const TableSelect select = buildSelect();
            open->total = m_source.count(withCondition(
                "select count(*) from " + m_source.quoteName(p.source), m_options.condition));
            open->panelTail = " / " + std::to_string(open->total);
            m_host.progress(0, open->total, "进度:(" + p.source + "): 0" + open->panelTail);
            open->rows = m_source.select(select.sourceSql);
            open->table = std::make_unique<TargetTable>(m_target, p.target, m_dialect);
            refuseMissingTargets(*open->table, select.targetNames);
            const std::vector<SourceField>& fields = open->rows->fields();
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const std::string& wanted =
                    select.targetNames.empty() ? fields[i].name : select.targetNames.at(i);
                open->links.push_back({fields[i].name, open->table->fieldIndex(wanted)});
                open->cells.push_back(FieldCell({}, fields[i]));
            }
            open->writer = std::make_unique<RowWriter>(*open->table, open->links);
            m_table = std::move(open);
        } catch (const UserError& e) {
            m_host.log(number() + "：从表 " + p.source + " 接转数据至表 " + p.target + " 失败: " +
                       e.what());
            ++m_index;
        }
    }

    // A mapping row whose target column the table lacks fails the table with the error the
    // database gives for an empty select of the mapped target columns.
    void refuseMissingTargets(const TargetTable& table, const std::vector<std::string>& names) {
        std::string missing;
        for (const std::string& name : names)
            if (table.fieldIndex(name) < 0)
                missing += (missing.empty() ? "" : ", ") + ObjectNameInSql(name, m_dialect);
        if (missing.empty()) return;
        fb::Query probe(&m_target, "select " + missing + " from " +
                                       ObjectNameInSql(table.name(), m_dialect) + " where 1=0");
        probe.setDialect(m_dialect);
        probe.prepare();
        throw UserError("目标表" + table.name() + "中没有字段:" + missing);
    }

    // The first row of a table reports the source columns that have nowhere to go.
    void reportUnlinked() {
        const PlannedTable& p = planned();
        for (const FieldLink& link : m_table->links) {
            if (link.target < 0)
                m_host.log("--来源表:" + p.source + ",来源字段:" + link.name + ",不存在与目标表:" +
                           p.target + "之中");
            else if (!m_table->table->fields()[static_cast<std::size_t>(link.target)].modifiable)
                m_host.log("--对应的目标字段不存在或不可修改,来源字段:" + link.name);
        }
    }

    // Every row is the same work, so it allocates nothing of its own: the cells and the
    // progress text reuse their buffers, and the detail logger is made once for the run.
    void copyRow() {
        OpenTable& t = *m_table;
        try {
            if (!t.rows->next(m_row)) return finishTable();
        } catch (const UserError& e) {
            const PlannedTable& p = planned();
            m_host.log(number() + "：从表 " + p.source + " 接转数据至表 " + p.target + " 失败: " +
                       e.what());
            m_table.reset();
            ++m_index;
            return;
        }
        if (t.first) reportUnlinked();
        bool ok = true;
        t.writer->startRow();
        for (std::size_t i = 0; ok && i < t.cells.size(); ++i) {
            t.cells[i].value = std::move(m_row[i]);
            ok = t.writer->fill(static_cast<int>(i), t.cells[i], m_detail).ok;
        }
        if (ok) {
            try {
                t.writer->apply();
                ++t.ok;
            } catch (const UserError& e) {
                logDetail(e.what());
            }
        }
        ++t.position;
        m_host.progress(t.position, t.total, rowPanel(t));
        t.first = false;
    }

    // A detail of the row being copied: its number is the position before the row, plus 1.
    void logDetail(const std::string& text) {
        const PlannedTable& p = planned();
        m_host.log(ConversionLine(p.source, p.target, m_table->position + 1, text));
    }

    const std::string& rowPanel(const OpenTable& t) {
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, t.position).ptr;
        m_panel.assign("进度:(").append(planned().source).append(")");
        m_panel.append(digits, static_cast<std::size_t>(end - digits)).append(t.panelTail);
        return m_panel;
    }

    void finishTable() {
        const OpenTable& t = *m_table;
        const PlannedTable& p = planned();
        m_host.log(number() + "：从表 " + p.source + " 接转数据至表 " + p.target + " 记录：" +
                   std::to_string(t.position) + "　成功：" + std::to_string(t.ok) + " 失败：" +
                   std::to_string(t.position - t.ok));
        m_table.reset();
        ++m_index;
    }

    fb::Connection& m_target;
    TransferHost& m_host;
    TransferSource& m_source;
    TransferPlan m_plan;
    std::vector<ColumnEntry> m_columns;
    TableModeOptions m_options;
    int m_dialect;
    std::vector<int> m_deletes;
    std::size_t m_nextDelete = 0;
    std::size_t m_index = 0;
    std::unique_ptr<OpenTable> m_table;
    std::vector<fb::Value> m_row;
    const std::function<void(const std::string&)> m_detail;
    std::string m_panel;
};

}  // namespace

std::unique_ptr<TransferRun> MakeTableRun(fb::Connection& target, TransferHost& host,
                                          TransferSource& source, TransferPlan plan,
                                          std::vector<ColumnEntry> columns,
                                          TableModeOptions options) {
    return std::make_unique<TableRun>(target, host, source, std::move(plan), std::move(columns),
                                      std::move(options));
}

}  // namespace transfer
