// The transfer engine: copies rows into the target database one at a time, in steps, so that a
// window can let its message loop run between rows and pause by not asking for the next step.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/table_order.h"
#include "transfer/transfer_lists.h"
#include "transfer/transfer_source.h"

namespace fb {
class Connection;
}

namespace transfer {

// What a run reports: the log, the progress, and a failed delete, which ends the run.
class TransferHost {
public:
    virtual ~TransferHost() = default;
    virtual void log(const std::string& line) = 0;
    virtual void progress(std::int64_t position, std::int64_t maximum,
                          const std::string& panel) = 0;
    virtual void deleteFailed(const std::string& text) = 0;
};

struct TableModeOptions {
    std::string condition;        // SQL appended to every source count and select
    std::string deleteCondition;  // SQL appended to every delete
    bool deleteOnly = false;      // empty the marked tables, copy nothing
};

class TransferRun;

// Rows go into the target in one transaction, committed at least once a second, when the run
// ends (also by an error) and when the window pauses it (commit()): rows applied before a pause,
// a stop or a failure stay. A refused row costs nothing else, as Firebird undoes a failed
// statement on its own. A target connection that is already in a transaction is left to its
// owner to commit. Source and target are read and written a row at a time.
class TransferEngine {
public:
    TransferEngine(fb::Connection& target, TransferHost& host);
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // Table mode: every delete of the plan first (children before parents), then each table in
    // the plan's order. `columns` holds the mappings the user opened.
    void startTables(TransferSource& source, TransferPlan plan, std::vector<ColumnEntry> columns,
                     TableModeOptions options);
    // Query mode: the rows of one query into one target table. Throws the source's or the
    // target's error before anything is copied.
    void startQuery(TransferSource& source, const std::string& query, const std::string& table,
                    std::vector<ColumnEntry> columns);
    // Sheet mode: the sheet's rows below the header row until the first empty one; the error of
    // a refused row is marked in `returnColumn` when that is above 0.
    void startSheet(SheetSource& sheet, const std::string& table, std::vector<ColumnEntry> columns,
                    int titleRow, int returnColumn);

    // One piece of work: a delete, the start of a table, or one row. False once the run has
    // ended, and then it does nothing. An error it lets through ends the run.
    bool step();
    bool running() const { return static_cast<bool>(m_run); }
    void runToEnd();
    // Makes what the run applied so far permanent (a pause); the run may go on after it.
    void commit();

private:
    void beginIfNeeded();
    void commitIfDue();
    void endRun() noexcept;

    fb::Connection& m_target;
    TransferHost& m_host;
    std::unique_ptr<TransferRun> m_run;
    bool m_ownsTransaction = false;
    std::chrono::steady_clock::time_point m_begun;
};

}  // namespace transfer
