// An in-memory dataset: rows read from a query or made in memory, a cursor over them,
// editing with a change log against the baseline, and applying that log to the database.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fb/field_def.h"
#include "platform/fb/result_set.h"
#include "platform/fb/value.h"

namespace fb {
class Connection;
}

namespace dataset {

class Provider;
struct RowRecord;
struct ApplyTarget;
class StatementCache;

enum class UpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };
enum class State : std::uint8_t { Inactive, Browse, Edit, Insert };
// Gone is told once, from the dataset's destructor, whatever disableControls says: a listener
// must let go of the dataset then.
enum class Event : std::uint8_t { Opened, Closed, Scrolled, Inserted, Posted, Deleted, Cancelled,
                                  DataChanged, Gone };
// How an apply reports a row the database refused: with the error as it was raised, or as an
// ApplyError that names the row's key and columns in front of that error's text.
enum class RefusedRow : std::uint8_t { AsRaised, Named };
// Which columns find a row when changes are applied.
enum class UpdateMode : std::uint8_t { WhereAll, WhereChanged, WhereKeyOnly };

// How a field takes part in applying changes (the provider flags of a field).
struct FieldFlags {
    bool inUpdate = true;  // written by INSERT and UPDATE
    bool inWhere = true;   // compared in WHERE (UpdateMode::WhereAll, WhereChanged)
    bool inKey = false;    // compared in WHERE always
    bool readOnly = false;
    bool operator==(const FieldFlags&) const = default;
};

struct LocateOptions {
    bool caseInsensitive = false;
};

// One changed row, as the change log holds it against the baseline.
struct DeltaRow {
    UpdateStatus status = UpdateStatus::usUnmodified;
    std::vector<fb::Value> oldValues;  // the baseline; empty for an inserted row
    // A new value per field; nullopt means the field has no new value, which is not the same
    // as a new value that is null.
    std::vector<std::optional<fb::Value>> newValues;
};

class DataSet;

// Listeners of the dataset hear nothing for the guard's lifetime, however it ends; when it
// ends they hear one DataChanged.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet& rows);
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_rows;
};

// Owns one listener of a dataset: resetting or destroying it removes the listener. Either may
// go first; once the dataset is gone the token has nothing left to remove.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() noexcept;
    // The listener is held by a dataset that still exists.
    bool active() const { return m_owner && *m_owner && m_id != 0; }

private:
    friend class DataSet;
    Subscription(std::shared_ptr<DataSet*> owner, int id) : m_owner(std::move(owner)), m_id(id) {}

    std::shared_ptr<DataSet*> m_owner;  // the dataset clears it when it goes
    int m_id = 0;
};

class DataSet {
public:
    DataSet();
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // --- opening ---
    void setProvider(Provider* provider);
    Provider* provider() const { return m_provider; }
    void open();  // reads every row through the provider
    void open(fb::ResultSet rows);
    // An empty dataset with these fields, for data made in memory.
    void createDataSet(std::vector<fb::FieldDef> fields);
    void close();
    // Reads the rows again through the provider; the current row stays when it still exists.
    // Throws Error while changes are pending.
    void refresh();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // --- fields ---
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const std::vector<fb::FieldDef>& fieldDefs() const { return m_fields; }
    const fb::FieldDef& fieldDef(int field) const { return m_fields.at(field); }
    int fieldIndex(const std::string& name) const;  // without regard to case; -1 when absent
    int requireField(const std::string& name) const;  // throws Error when absent
    FieldFlags& fieldFlags(int field) { return m_flags.at(field); }
    const FieldFlags& fieldFlags(int field) const { return m_flags.at(field); }
    // Every field back to the flags a freshly opened dataset gives it.
    void resetFieldFlags();
    // The current row's value (of the edit buffer while editing).
    const fb::Value& value(int field) const;
    const fb::Value& value(const std::string& name) const { return value(requireField(name)); }
    // The value of the row at that 1-based position without moving the cursor, for grids that
    // read every row; the current row while editing gives the edit buffer.
    const fb::Value& valueAt(int recNo, int field) const;
    // The value the current row has in the baseline (its own value for an inserted row).
    const fb::Value& oldValue(int field) const;

    // --- cursor (over the rows the filter lets through) ---
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const;  // 1-based; 0 when empty
    void setRecNo(int recNo);
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }

    using LocateOptions = dataset::LocateOptions;
    // Moves to the first row whose fields equal the values, compared as texts.
    bool locate(const std::vector<std::string>& fields, const std::vector<fb::Value>& values,
                LocateOptions options = {});
    bool locate(const std::string& field, const fb::Value& value, LocateOptions options = {}) {
        return locate(std::vector<std::string>{field}, std::vector<fb::Value>{value}, options);
    }

    // Shows only rows whose field equals the value (compared as texts); one filter at a time.
    void setFilter(const std::string& field, const fb::Value& value);
    void clearFilter();
    bool filtered() const { return m_filterField >= 0; }

    // A row by its id, never by its address: rows are freed by close(), reloading, cancelling
    // an insert and merging deletes, and a freed row's memory may hold a new row.
    struct Bookmark {
        std::uint64_t generation = 0;  // the load it was taken in: refused after another one
        std::uint64_t row = 0;         // 0: taken with no current row
        bool operator==(const Bookmark&) const = default;
    };
    Bookmark bookmark() const;
    // False when that row is no longer shown: deleted, filtered out, freed, or of rows the
    // dataset has since closed or reloaded.
    bool gotoBookmark(const Bookmark& bookmark);

    // --- notifications ---
    using Listener = std::function<void(Event)>;
    Subscription subscribe(Listener listener);
    // Listeners held; one removed during a notification is held until that notification ends.
    int listenerCount() const { return static_cast<int>(m_listeners.size()); }
    // While disabled (the calls nest), listeners hear nothing; enabling sends one DataChanged.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // --- editing ---
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    void insert();  // a new row before the current one
    void append();  // a new row at the end
    void edit();
    void setValue(int field, fb::Value value);
    void setValue(const std::string& name, fb::Value value) { setValue(requireField(name), value); }
    void post();
    void cancel();
    void remove();  // deletes the current row

    // --- change log ---
    UpdateStatus updateStatus() const;  // of the current row
    int changeCount() const;            // rows with pending changes
    std::vector<DeltaRow> delta() const;  // in the order the rows were first changed
    void mergeChangeLog();
    void cancelUpdates();
    bool undoLastChange();  // false when nothing is logged

    // --- applying ---
    void setUpdateTable(std::string table) { m_updateTable = std::move(table); }
    const std::string& updateTable() const { return m_updateTable; }
    void setUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    UpdateMode updateMode() const { return m_updateMode; }
    // Why a value cannot be written to its column as it stands, "" when it can. An apply asks
    // it of every value it is about to write and refuses the row, naming that one column,
    // before the database reads the value its own way.
    using ValueCheck = std::function<std::string(const fb::FieldDef&, const fb::Value&)>;
    void setValueCheck(ValueCheck check) { m_valueCheck = std::move(check); }
    // Writes the change log with bound statements, each of which must touch exactly one row;
    // inside the connection's open transaction, or else in one of its own that commits all or
    // nothing. On success the log is merged; on failure it stays as it was and the error
    // (fb::Error from the database, Error for a row not found) reaches the caller. The
    // statements name the table and columns for `dialect` and are prepared in it (0: the
    // connection's).
    void applyUpdates(fb::Connection& connection, int dialect = 0,
                      RefusedRow refusedRow = RefusedRow::AsRaised);

private:
    struct Change;
    struct ListenerSlot {
        int id = 0;  // 0: removed during a notification, dropped when it ends
        // On the heap so that a subscribe during a notification, growing the list, does not
        // move the listener being called.
        std::unique_ptr<Listener> listener;
    };
    class NotifyDepth;
    friend class Subscription;

    void load(fb::ResultSet rows);
    std::unique_ptr<RowRecord> newRow();
    void notify(Event event);
    void notifyListeners(Event event);
    void unsubscribe(int id);
    void dropRemovedListeners();
    void checkBrowseMode();
    void requireActive() const;
    void requireWritable() const;
    void requireEditing() const;
    RowRecord* currentRow() const;
    const std::vector<RowRecord*>& view() const;
    void invalidateView();
    void moveTo(int index, bool notifyScroll = true);
    int indexOf(const RowRecord* row) const;
    int indexOfRow(std::uint64_t id) const;
    void logChange(RowRecord* row, UpdateStatus kind, std::vector<fb::Value> before,
                   UpdateStatus statusBefore, int position);
    void undoChange(const Change& change);
    bool passesFilter(const RowRecord& row) const;
    std::vector<const RowRecord*> changedRows() const;
    ApplyTarget applyTarget(const fb::Connection& connection, int dialect) const;
    StatementCache& applyStatements(const fb::Connection& connection, const ApplyTarget& target);

    std::vector<fb::FieldDef> m_fields;
    std::vector<FieldFlags> m_flags;
    std::vector<std::unique_ptr<RowRecord>> m_rows;  // owns every row, deleted ones too
    std::vector<RowRecord*> m_order;                 // live rows in display order
    mutable std::vector<RowRecord*> m_view;          // m_order through the filter
    mutable bool m_viewValid = false;
    int m_cursor = -1;  // index into the view
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    std::vector<fb::Value> m_buffer;  // the edit buffer
    RowRecord* m_pendingInsert = nullptr;
    std::vector<Change> m_log;
    std::uint64_t m_nextSequence = 1;
    int m_filterField = -1;
    fb::Value m_filterValue;
    Provider* m_provider = nullptr;
    bool m_readOnly = false;
    std::string m_updateTable;
    UpdateMode m_updateMode = UpdateMode::WhereAll;
    ValueCheck m_valueCheck;
    // The last apply's prepared statements, for the next apply to the same connection with the
    // same target (applyStatements says when they go).
    std::unique_ptr<StatementCache> m_applyStatements;
    // Bumped by every load and close: a bookmark of rows freed wholesale is refused without
    // a search. Row ids alone already never match a freed row.
    std::uint64_t m_generation = 1;
    std::uint64_t m_nextRowId = 1;  // never reused within a dataset
    std::vector<ListenerSlot> m_listeners;
    // Shared with every subscription, cleared by the destructor so that none reaches back.
    std::shared_ptr<DataSet*> m_self = std::make_shared<DataSet*>(this);
    int m_nextListener = 1;
    int m_notifying = 0;  // nesting depth of notify()
    bool m_listenerRemoved = false;  // a slot was blanked during a notification
    int m_disabled = 0;
};

}  // namespace dataset
