// Dataset: opening, fields, cursor, filter, locate and notifications.
#include "platform/dataset/data_set.h"

#include <algorithm>
#include <utility>

#include "platform/dataset/error.h"
#include "platform/dataset/field_names.h"
#include "platform/dataset/provider.h"
#include "platform/dataset/row_record.h"
#include "platform/dataset/statement_cache.h"

namespace dataset {

namespace {

// When caseInsensitive is true, the comparison is done by fb::sameNameNoCase; otherwise the texts
// must be exactly equal.
bool sameText(const std::string& a, const std::string& b, bool caseInsensitive) {
    return caseInsensitive ? fb::sameNameNoCase(a, b) : a == b;
}

FieldFlags defaultFlags(const fb::FieldDef& field) {
    FieldFlags flags;
    // Blobs cannot be compared in a WHERE clause.
    flags.inWhere = field.type != fb::DataType::Blob && field.type != fb::DataType::Memo;
    return flags;
}

// Name and type are compared position by position. The same columns in a different order count as
// different, so their flags are reset.
bool sameFields(const std::vector<fb::FieldDef>& a, const std::vector<fb::FieldDef>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.name == y.name && x.type == y.type;
           });
}

// Fields are found by name (grids, exports, a transfer's column list): each gets its own.
void nameFieldsApart(std::vector<fb::FieldDef>& fields) {
    std::vector<std::string> names;
    for (const fb::FieldDef& f : fields) names.push_back(f.name);
    names = UniqueFieldNames(std::move(names));
    // The unique names are written back by position, so each field keeps its place and only its
    // name may change.
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i].name = std::move(names[i]);
}

}  // namespace

DataSet::DataSet() = default;
DataSet::~DataSet() {
    try {
        // Calling notifyListeners directly means Gone reaches listeners even while controls are
        // disabled.
        notifyListeners(Event::Gone);
    } catch (...) {
        // A listener that fails while the dataset goes cannot stop it going.
    }
    *m_self = nullptr;
}

void DataSet::setProvider(Provider* provider) { m_provider = provider; }

void DataSet::open() {
    if (!m_provider) throw Error("Missing data provider or data packet");
    load(m_provider->fetch());
}

void DataSet::open(fb::ResultSet rows) { load(std::move(rows)); }

// This gives an open dataset with no rows: state Browse, cursor -1, and both BOF and EOF set.
void DataSet::createDataSet(std::vector<fb::FieldDef> fields) {
    fb::ResultSet empty;
    empty.fields = std::move(fields);
    load(std::move(empty));
}

void DataSet::load(fb::ResultSet rows) {
    // Names are made unique before the comparison, so the comparison with the previous load is
    // between names already made unique.
    nameFieldsApart(rows.fields);
    // Reopening the same columns keeps the flags the caller gave them.
    bool keepFlags = sameFields(m_fields, rows.fields);
    m_fields = std::move(rows.fields);
    if (!keepFlags) resetFieldFlags();
    m_rows.clear();
    m_order.clear();
    m_log.clear();
    m_pendingInsert = nullptr;
    m_applyStatements.reset();
    // A new generation makes every bookmark taken before this load fail. Row ids come from a
    // counter that is never reset, so ids from different loads never repeat.
    ++m_generation;
    m_rows.reserve(rows.rows.size());
    m_order.reserve(rows.rows.size());
    for (fb::Row& values : rows.rows) {
        auto row = newRow();
        row->values = std::move(values);
        m_order.push_back(row.get());
        m_rows.push_back(std::move(row));
    }
    // The filter field and value are kept, so the filtered view is rebuilt over the new rows.
    invalidateView();
    m_state = State::Browse;
    notify(Event::Opened);
    // Moving to the first row also raises a Scrolled event after Opened.
    first();
}

std::unique_ptr<RowRecord> DataSet::newRow() {
    auto row = std::make_unique<RowRecord>();
    row->id = m_nextRowId++;
    return row;
}

void DataSet::close() {
    ++m_generation;
    m_applyStatements.reset();
    m_rows.clear();
    m_order.clear();
    m_log.clear();
    m_buffer.clear();
    m_pendingInsert = nullptr;
    invalidateView();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_state = State::Inactive;
    notify(Event::Closed);
}

void DataSet::refresh() {
    requireActive();
    checkBrowseMode();
    if (changeCount() > 0) throw Error("Must apply updates before refreshing data");
    int position = recNo();
    // While controls are disabled, the Opened and Scrolled events from the reload are dropped; the
    // final enableControls sends a single DataChanged instead.
    disableControls();
    try {
        open();
        // The old position is clamped into the new count. For example, record 7 of a reload with 5
        // rows becomes record 5. With 0 rows, min gives 0, max lifts it to 1, and moveTo leaves
        // the cursor at -1.
        setRecNo(std::max(1, std::min(position, recordCount())));
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

void DataSet::resetFieldFlags() {
    m_flags.clear();
    for (const fb::FieldDef& f : m_fields) m_flags.push_back(defaultFlags(f));
}

int DataSet::fieldIndex(const std::string& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (fb::sameNameNoCase(m_fields[i].name, name)) return static_cast<int>(i);
    return -1;
}

int DataSet::requireField(const std::string& name) const {
    int index = fieldIndex(name);
    if (index < 0) throw Error("Field '" + name + "' not found");
    return index;
}

const fb::Value& DataSet::value(int field) const {
    static const fb::Value null;
    // During Edit or Insert, values come from the edit buffer, so readers see changes that have
    // not been posted. at() throws for a field index out of range.
    if (m_state == State::Edit || m_state == State::Insert) return m_buffer.at(field);
    RowRecord* row = currentRow();
    return row ? row->values.at(field) : null;
}

const fb::Value& DataSet::oldValue(int field) const {
    static const fb::Value null;
    RowRecord* row = currentRow();
    return row ? row->original().at(field) : null;
}

const fb::Value& DataSet::valueAt(int recNo, int field) const {
    // The current record goes through value() so that an edit in progress is seen. Other records
    // are read by their 1-based position in the filtered view.
    if (recNo == this->recNo()) return value(field);
    return view().at(recNo - 1)->values.at(field);
}

// --- cursor ---

const std::vector<RowRecord*>& DataSet::view() const {
    if (m_filterField < 0) return m_order;
    if (!m_viewValid) {
        m_view.clear();
        for (RowRecord* row : m_order)
            if (row == m_pendingInsert || passesFilter(*row)) m_view.push_back(row);
        m_viewValid = true;
    }
    return m_view;
}

void DataSet::invalidateView() { m_viewValid = false; }

bool DataSet::passesFilter(const RowRecord& row) const {
    // Both sides are compared as texts, so matching is exact and case-sensitive on whatever
    // toText() produces.
    return row.values.at(m_filterField).toText() == m_filterValue.toText();
}

RowRecord* DataSet::currentRow() const {
    const auto& rows = view();
    if (m_cursor < 0 || m_cursor >= static_cast<int>(rows.size())) return nullptr;
    return rows[m_cursor];
}

int DataSet::indexOf(const RowRecord* row) const {
    const auto& rows = view();
    // A row is shown once at most; an appended row, the usual one asked for, is the last.
    if (!rows.empty() && rows.back() == row) return static_cast<int>(rows.size()) - 1;
    auto it = std::find(rows.begin(), rows.end(), row);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int DataSet::indexOfRow(std::uint64_t id) const {
    const auto& rows = view();
    auto it = std::find_if(rows.begin(), rows.end(),
                           [id](const RowRecord* row) { return row->id == id; });
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

void DataSet::moveTo(int index, bool notifyScroll) {
    int count = recordCount();
    // For example, with 3 rows an index of 5 lands on 2 and an index of -1 lands on 0. With no
    // rows the cursor becomes -1. EOF is set here only for an empty view; last() and next() set it
    // otherwise.
    m_cursor = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    m_bof = m_cursor <= 0;
    m_eof = count == 0;
    if (notifyScroll) notify(Event::Scrolled);
}

void DataSet::first() {
    checkBrowseMode();
    moveTo(0);
}

void DataSet::last() {
    checkBrowseMode();
    // On an empty view this moves to -1, which leaves the cursor at -1.
    moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = recordCount() <= 1;
}

void DataSet::next() {
    checkBrowseMode();
    if (m_cursor + 1 < recordCount()) {
        moveTo(m_cursor + 1);
    } else {
        // At the last row the cursor stays put and no Scrolled event is sent.
        m_eof = true;
    }
}

void DataSet::prior() {
    checkBrowseMode();
    if (m_cursor > 0) {
        moveTo(m_cursor - 1);
        // moveTo sets BOF on arriving at row 0, but stepping back onto the first row clears it
        // again; only a further prior() at row 0 sets it.
        m_bof = false;
    } else {
        m_bof = true;
    }
}

// The record number is 1-based, and 0 means there is no current record.
int DataSet::recNo() const { return m_cursor < 0 ? 0 : m_cursor + 1; }

void DataSet::setRecNo(int recNo) {
    checkBrowseMode();
    moveTo(recNo - 1);
}

int DataSet::recordCount() const { return static_cast<int>(view().size()); }

bool DataSet::locate(const std::vector<std::string>& fields, const std::vector<fb::Value>& values,
                     LocateOptions options) {
    checkBrowseMode();
    // Every field name is resolved before the search begins, so an unknown field throws without
    // moving the cursor. With no fields at all, the first row in the view matches.
    if (fields.size() != values.size()) throw Error("Locate needs one value per field");
    std::vector<int> indexes;
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        indexes.push_back(requireField(fields[i]));
        wanted.push_back(values[i].toText());
    }
    const auto& rows = view();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        bool match = true;
        for (std::size_t i = 0; i < indexes.size() && match; ++i)
            match = sameText(rows[r]->values[indexes[i]].toText(), wanted[i],
                             options.caseInsensitive);
        if (match) {
            moveTo(static_cast<int>(r));
            return true;
        }
    }
    // When nothing matches, the cursor stays where it was.
    return false;
}

void DataSet::setFilter(const std::string& field, const fb::Value& value) {
    checkBrowseMode();
    RowRecord* current = currentRow();
    // The field is resolved before anything is assigned, so an unknown name throws and leaves the
    // old filter in place.
    m_filterField = requireField(field);
    m_filterValue = value;
    invalidateView();
    int index = indexOf(current);
    // The current row keeps its place if it still passes the filter; otherwise the cursor goes to
    // the first row. Scrolled is suppressed in favour of the single DataChanged that follows.
    moveTo(index < 0 ? 0 : index, false);
    notify(Event::DataChanged);
}

void DataSet::clearFilter() {
    // With no filter set, this returns at once, even outside Browse mode.
    if (m_filterField < 0) return;
    checkBrowseMode();
    RowRecord* current = currentRow();
    m_filterField = -1;
    invalidateView();
    int index = indexOf(current);
    moveTo(index < 0 ? 0 : index, false);
    notify(Event::DataChanged);
}

DataSet::Bookmark DataSet::bookmark() const {
    const RowRecord* row = currentRow();
    // A dataset with no current row gives row id 0, which gotoBookmark always rejects.
    return {m_generation, row ? row->id : 0};
}

bool DataSet::gotoBookmark(const Bookmark& bookmark) {
    checkBrowseMode();
    // A bookmark taken before the last load or close carries an older generation and is refused.
    if (bookmark.generation != m_generation || bookmark.row == 0) return false;
    int index = indexOfRow(bookmark.row);
    // A row that exists but is hidden by the filter is also not found here.
    if (index < 0) return false;
    moveTo(index);
    return true;
}

// --- notifications ---

// Keeps removed listeners' slots in place while any notification runs, nested ones included,
// so the loops' indexes stay right; the last one out drops them, even when a listener throws.
class DataSet::NotifyDepth {
public:
    explicit NotifyDepth(DataSet& owner) : m_owner(owner) { ++m_owner.m_notifying; }
    ~NotifyDepth() {
        // Only the outermost notification, when the depth falls back to 0, drops the blanked
        // slots.
        if (--m_owner.m_notifying == 0 && m_owner.m_listenerRemoved) m_owner.dropRemovedListeners();
    }
    NotifyDepth(const NotifyDepth&) = delete;
    NotifyDepth& operator=(const NotifyDepth&) = delete;

private:
    DataSet& m_owner;
};

Subscription::Subscription(Subscription&& other) noexcept
    : m_owner(std::move(other.m_owner)), m_id(std::exchange(other.m_id, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The subscription this object already held is ended before it takes over the other's.
        reset();
        m_owner = std::move(other.m_owner);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void Subscription::reset() noexcept {
    if (active()) (*m_owner)->unsubscribe(m_id);
    m_owner.reset();
    m_id = 0;
}

Subscription DataSet::subscribe(Listener listener) {
    // The listener is boxed on the heap so that its address survives when the vector grows.
    m_listeners.push_back({m_nextListener, std::make_unique<Listener>(std::move(listener))});
    return Subscription(m_self, m_nextListener++);
}

void DataSet::unsubscribe(int id) {
    auto slot = std::find_if(m_listeners.begin(), m_listeners.end(),
                             [id](const ListenerSlot& s) { return s.id == id; });
    // An unknown id, or one whose slot is already blanked, is ignored.
    if (slot == m_listeners.end()) return;
    if (m_notifying == 0) {
        m_listeners.erase(slot);
        return;
    }
    // The listener may be the one running: blank its slot, free it once the notification ends.
    slot->id = 0;
    m_listenerRemoved = true;
}

void DataSet::dropRemovedListeners() {
    std::erase_if(m_listeners, [](const ListenerSlot& s) { return s.id == 0; });
    m_listenerRemoved = false;
}

ControlsDisabled::ControlsDisabled(DataSet& rows) : m_rows(rows) { m_rows.disableControls(); }

ControlsDisabled::~ControlsDisabled() {
    try {
        m_rows.enableControls();
    } catch (...) {
        // The count is already down; a listener's failure cannot leave the rows silenced.
    }
}

void DataSet::disableControls() { ++m_disabled; }

void DataSet::enableControls() {
    // Extra calls once the count is already zero do nothing. Disabling twice and enabling once
    // keeps listeners silent; reaching zero sends one DataChanged.
    if (m_disabled > 0 && --m_disabled == 0) notify(Event::DataChanged);
}

// Walks the live list, so telling a grid of every scroll allocates nothing. A listener removed
// during a notification is not called after its removal. A listener added during a
// notification is not told of that event (the walk stops at the list's size when the event
// began); it hears the next one, including an event a listener raises from inside this one.
void DataSet::notify(Event event) {
    // Events raised while controls are disabled are dropped, not queued.
    if (m_disabled == 0) notifyListeners(event);
}

void DataSet::notifyListeners(Event event) {
    NotifyDepth depth(*this);
    const std::size_t count = m_listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Slots blanked by unsubscribe during this walk are skipped.
        if (m_listeners[i].id == 0) continue;
        // A reference to the heap object, not to the slot: a subscribe may move the slots.
        Listener& listener = *m_listeners[i].listener;
        listener(event);
    }
}

void DataSet::requireActive() const {
    // Only the Inactive state is refused.
    if (m_state == State::Inactive) throw Error("Cannot perform this operation on a closed dataset");
}

}  // namespace dataset
