// The engine's entry points and the parts its modes share.
#include "transfer/transfer_engine.h"

#include <algorithm>
#include <cstdio>

#include "platform/fb/connection.h"
#include "transfer/transfer_run.h"
#include "platform/fb/connection.h"

namespace transfer {

TransferEngine::TransferEngine(fb::Connection& target, TransferHost& host)
    : m_target(target), m_host(host) {}

// An abandoned run keeps what it applied.
TransferEngine::~TransferEngine() { endRun(); }

void TransferEngine::startTables(TransferSource& source, TransferPlan plan,
                                 std::vector<ColumnEntry> columns, TableModeOptions options) {
    endRun();
    m_run = MakeTableRun(m_target, m_host, source, std::move(plan), std::move(columns),
                         std::move(options));
}

void TransferEngine::startQuery(TransferSource& source, const std::string& query,
                                const std::string& table, std::vector<ColumnEntry> columns) {
    endRun();
    m_run = MakeQueryRun(m_target, m_host, source, query, table, std::move(columns));
}

void TransferEngine::startSheet(SheetSource& sheet, const std::string& table,
                                std::vector<ColumnEntry> columns, int titleRow, int returnColumn) {
    endRun();
    m_run = MakeSheetRun(m_target, m_host, sheet, table, std::move(columns), titleRow,
                         returnColumn);
}

bool TransferEngine::step() {
    if (!m_run) return false;
    try {
        beginIfNeeded();
        if (m_run->step()) {
            commitIfDue();
            return true;
        }
    } catch (...) {
        endRun();
        throw;
    }
    m_run.reset();
    commit();
    return false;
}

void TransferEngine::commit() {
    if (!m_ownsTransaction) return;
    m_ownsTransaction = false;
    try {
        m_target.commit();
    } catch (...) {
        try {
            m_target.rollback();
        } catch (...) {
        }
        throw;
    }
}

void TransferEngine::beginIfNeeded() {
    if (m_ownsTransaction || m_target.inTransaction()) return;
    m_target.startTransaction();
    m_ownsTransaction = true;
    m_begun = std::chrono::steady_clock::now();
}

void TransferEngine::commitIfDue() {
    if (m_ownsTransaction && std::chrono::steady_clock::now() - m_begun >= std::chrono::seconds(1))
        commit();
}

// The run is over: what it applied stays, or, when even that commit fails, goes.
void TransferEngine::endRun() noexcept {
    m_run.reset();
    try {
        commit();
    } catch (...) {
    }
}

void TransferEngine::runToEnd() {
    while (step()) {
    }
}

RowWriter::RowWriter(TargetTable& table, const std::vector<FieldLink>& links) : m_table(table) {
    std::vector<int> columns;
    for (const FieldLink& link : links) {
        m_target.push_back(link.target);
        const bool usable = link.target >= 0 &&
                            table.fields().at(static_cast<std::size_t>(link.target)).modifiable;
        if (!usable) {
            m_slot.push_back(-1);
            continue;
        }
        // A column fed by two links is written once, with the later value.
        auto known = std::find(columns.begin(), columns.end(), link.target);
        m_slot.push_back(static_cast<int>(known - columns.begin()));
        if (known == columns.end()) columns.push_back(link.target);
    }
    m_values.resize(columns.size());
    table.prepareInsert(columns);
}

void RowWriter::startRow() { std::fill(m_values.begin(), m_values.end(), fb::Value()); }

FillResult RowWriter::fill(int link, const SourceCell& cell,
                           const std::function<void(const std::string&)>& detail) {
    const int slot = m_slot.at(static_cast<std::size_t>(link));
    if (slot < 0) return {};
    const TargetField& field =
        m_table.fields().at(static_cast<std::size_t>(m_target[static_cast<std::size_t>(link)]));
    ConvertFieldValue(cell, field, m_conversion);
    for (const std::string& text : m_conversion.details) detail(text);
    m_values[static_cast<std::size_t>(slot)] = std::move(m_conversion.value);
    if (m_conversion.ok) return {};
    return {false, m_conversion.unconverted};
}

FillResult RowWriter::refuse(int link, const std::string& reason,
                             const std::function<void(const std::string&)>& detail) {
    if (!writes(link)) return {};
    detail(reason);
    return {false, reason};
}

void RowWriter::apply() { m_table.insert(m_values); }

std::string TableNumber(std::size_t index) {
    char text[24];
    std::snprintf(text, sizeof text, "%04zu", index + 1);
    return text;
}

std::string ConversionLine(const std::string& source, const std::string& target, std::int64_t row,
                           const std::string& detail) {
    return "--从表 " + source + " 接转数据至表 " + target + "在行:" + std::to_string(row) +
           " 处失败: " + detail;
}

int TargetDialect(fb::Connection& target) { return target.databaseDialect(); }

}  // namespace transfer
