// Dataset: editing, and the change log with merge, cancel and undo.
#include <algorithm>

#include "platform/dataset/data_set.h"
#include "platform/dataset/error.h"
#include "platform/dataset/row_record.h"

namespace dataset {

void DataSet::requireWritable() const {
    requireActive();
    if (m_readOnly) throw Error("Cannot modify a read-only dataset");
}

void DataSet::requireEditing() const {
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error("Dataset not in edit or insert mode");
}

// Leaving the row (scrolling, filtering, locating) posts a pending edit, as a grid does.
void DataSet::checkBrowseMode() {
    if (m_state == State::Edit || m_state == State::Insert) post();
}

void DataSet::insert() {
    checkBrowseMode();
    requireWritable();
    RowRecord* current = currentRow();
    // The new row goes before the current row's place in m_order, the unfiltered order; with no
    // current row it goes to the end, which append relies on.
    auto at = current ? std::find(m_order.begin(), m_order.end(), current) : m_order.end();
    auto row = newRow();
    // The values start default-constructed and no field is touched, so delta reports only the
    // fields that setValue later sets.
    row->values.resize(m_fields.size());
    row->touched.assign(m_fields.size(), false);
    row->inserted = true;
    row->status = UpdateStatus::usInserted;
    // The pointer stays valid after the move below, because m_rows takes over the same object.
    m_pendingInsert = row.get();
    m_order.insert(at, row.get());
    m_rows.push_back(std::move(row));
    invalidateView();
    m_buffer = m_pendingInsert->values;
    m_state = State::Insert;
    // Inserted is notified below in place of a Scrolled from the move.
    moveTo(indexOf(m_pendingInsert), false);
    notify(Event::Inserted);
}

void DataSet::append() {
    checkBrowseMode();
    requireWritable();
    // With the cursor at -1 there is no current row, so insert's search falls through to
    // m_order.end().
    m_cursor = -1;  // no current row: the new row goes last
    insert();
}

void DataSet::edit() {
    // Already editing leaves the buffer as it is, so the values set so far survive.
    if (m_state == State::Edit || m_state == State::Insert) return;
    requireWritable();
    RowRecord* row = currentRow();
    if (!row) {
        insert();  // editing an empty dataset starts a new row
        return;
    }
    // The row's own values stay untouched until post; cancel just drops the buffer.
    m_buffer = row->values;
    m_state = State::Edit;
}

void DataSet::setValue(int field, fb::Value value) {
    requireEditing();
    if (m_flags.at(field).readOnly)
        throw Error("Field '" + m_fields[field].name + "' cannot be modified");
    m_buffer.at(field) = std::move(value);
    // Only inserted rows track touched fields; for an edited row, delta compares its values with
    // the baseline instead.
    if (RowRecord* row = currentRow(); row && row->inserted) row->touched[field] = true;
}

void DataSet::post() {
    requireEditing();
    RowRecord* row = currentRow();
    // The insert is logged only now, with no before values, so undoing it erases the row; a
    // cancelled insert is never logged.
    if (m_state == State::Insert) {
        logChange(row, UpdateStatus::usInserted, {}, UpdateStatus::usInserted, 0);
        row->values = std::move(m_buffer);
        m_pendingInsert = nullptr;
        invalidateView();
    } else if (m_buffer != row->values) {
        UpdateStatus before = row->status;
        // logChange runs before the new values are stored, so a baseline made by this first change
        // copies the pre-edit values.
        logChange(row, UpdateStatus::usModified, row->values, before, 0);
        // An inserted or already modified row keeps its status.
        if (before == UpdateStatus::usUnmodified) row->status = UpdateStatus::usModified;
        row->values = std::move(m_buffer);
        // Only a filter can make the changed values alter which rows the view shows.
        if (m_filterField >= 0) invalidateView();
    }
    m_buffer.clear();
    m_state = State::Browse;
    int index = indexOf(row);
    // The row may now be filtered out (index -1), and then the cursor keeps its index.
    moveTo(index < 0 ? m_cursor : index, false);
    notify(Event::Posted);
}

void DataSet::cancel() {
    if (m_state == State::Insert) {
        RowRecord* row = m_pendingInsert;
        // The index is taken before the row is erased, so the cursor lands on the row that
        // followed it.
        int index = indexOf(row);
        std::erase(m_order, row);
        // The unlogged row is freed here; no Change refers to it.
        std::erase_if(m_rows, [row](const auto& owned) { return owned.get() == row; });
        m_pendingInsert = nullptr;
        invalidateView();
        m_state = State::Browse;
        m_buffer.clear();
        moveTo(index, false);
    } else if (m_state == State::Edit) {
        m_state = State::Browse;
        m_buffer.clear();
    } else {
        // In browse or inactive state there is nothing to cancel and nothing is notified.
        return;
    }
    notify(Event::Cancelled);
}

void DataSet::remove() {
    // A pending edit is discarded, not posted, before the row is deleted.
    if (m_state == State::Insert || m_state == State::Edit) cancel();
    requireWritable();
    RowRecord* row = currentRow();
    if (!row) throw Error("Cannot perform this operation on an empty dataset");
    int index = m_cursor;
    auto at = std::find(m_order.begin(), m_order.end(), row);
    // The position in m_order is logged so that an undo puts the row back in the same place.
    int position = static_cast<int>(at - m_order.begin());
    m_order.erase(at);
    // The row stays owned by m_rows with its values, so an undo can restore it; only a merge frees
    // it.
    logChange(row, UpdateStatus::usDeleted, row->values, row->status, position);
    row->status = UpdateStatus::usDeleted;
    invalidateView();
    moveTo(index, false);
    notify(Event::Deleted);
}

// --- change log ---

void DataSet::logChange(RowRecord* row, UpdateStatus kind, std::vector<fb::Value> before,
                        UpdateStatus statusBefore, int position) {
    Change change;
    change.row = row;
    change.kind = kind;
    change.valuesBefore = std::move(before);
    // The touched flags are saved as they were, for undoChange to restore.
    change.touchedBefore = row->touched;
    change.statusBefore = statusBefore;
    change.firstChangeBefore = row->firstChange;
    change.position = position;
    // Only a row from the baseline gets one, on its first change; madeBaseline lets undoing that
    // change drop it again.
    if (!row->inserted && !row->baseline) {
        row->baseline = std::make_unique<std::vector<fb::Value>>(row->values);
        change.madeBaseline = true;
    }
    // The sequence is given once per row: after A, then B, then A again are changed, A has 1 and B
    // has 2, which sets delta's order.
    if (row->firstChange == 0) row->firstChange = m_nextSequence++;
    m_log.push_back(std::move(change));
}

void DataSet::undoChange(const Change& change) {
    RowRecord* row = change.row;
    switch (change.kind) {
        // Undoing an insert frees the row; the later changes to it were already undone, since the
        // log is undone newest first.
        case UpdateStatus::usInserted:
            std::erase(m_order, row);
            std::erase_if(m_rows, [row](const auto& owned) { return owned.get() == row; });
            return;
        case UpdateStatus::usDeleted: {
            // The position is clamped to the current length before the reinsert.
            int position = std::min(change.position, static_cast<int>(m_order.size()));
            m_order.insert(m_order.begin() + position, row);
            break;
        }
        default:
            break;
    }
    row->values = change.valuesBefore;
    row->touched = change.touchedBefore;
    row->status = change.statusBefore;
    row->firstChange = change.firstChangeBefore;
    if (change.madeBaseline) row->baseline.reset();
}

bool DataSet::undoLastChange() {
    // A pending edit is cancelled, not posted, so it is never logged and undone in its place.
    if (m_state == State::Edit || m_state == State::Insert) cancel();
    if (m_log.empty()) return false;
    RowRecord* current = currentRow();
    Change change = std::move(m_log.back());
    m_log.pop_back();
    // Undoing the insert of the current row frees it, so the old pointer must not be looked up.
    bool currentGone = change.kind == UpdateStatus::usInserted && change.row == current;
    // The cursor follows the restored row, such as a deleted one put back; an erased row has no
    // place to go to.
    RowRecord* target = change.kind == UpdateStatus::usInserted ? nullptr : change.row;
    undoChange(change);
    invalidateView();
    int index = indexOf(target ? target : (currentGone ? nullptr : current));
    moveTo(index < 0 ? m_cursor : index, false);
    notify(Event::DataChanged);
    return true;
}

// Changes are undone newest first: a row edited and then deleted is reinserted, then gets its
// earlier values back.
void DataSet::cancelUpdates() {
    if (m_state == State::Edit || m_state == State::Insert) cancel();
    if (m_log.empty()) return;
    while (!m_log.empty()) {
        undoChange(m_log.back());
        m_log.pop_back();
    }
    invalidateView();
    // This moves to the same index again, which places the cursor within the view as it now is.
    moveTo(m_cursor, false);
    notify(Event::DataChanged);
}

// Only rows the log names carry change state (and a new row not yet posted, which the merge
// posts first): the merge costs the changes, not the rows the dataset holds.
void DataSet::mergeChangeLog() {
    // A pending edit is posted first, so it is merged with the rest.
    checkBrowseMode();
    bool anyDeleted = false;
    for (const Change& change : m_log) {
        RowRecord* row = change.row;
        // Deleted rows are skipped here and freed below; they are no longer in m_order.
        if (row->status == UpdateStatus::usDeleted) {
            anyDeleted = true;
            continue;
        }
        row->baseline.reset();
        row->status = UpdateStatus::usUnmodified;
        row->inserted = false;
        row->touched.clear();
        row->firstChange = 0;
    }
    if (anyDeleted)
        std::erase_if(m_rows,
                      [](const auto& row) { return row->status == UpdateStatus::usDeleted; });
    m_log.clear();
}

UpdateStatus DataSet::updateStatus() const {
    RowRecord* row = currentRow();
    // With no current row the status is usUnmodified.
    return row ? row->status : UpdateStatus::usUnmodified;
}

int DataSet::changeCount() const { return static_cast<int>(changedRows().size()); }

// The rows with changes to apply, in the order they were first changed: those the log names,
// and a new row not yet posted (its sequence is still 0, so it comes first).
std::vector<const RowRecord*> DataSet::changedRows() const {
    std::vector<const RowRecord*> changed;
    changed.reserve(m_log.size() + 1);
    for (const Change& change : m_log) changed.push_back(change.row);
    if (m_pendingInsert) changed.push_back(m_pendingInsert);
    // A row's sequence is its own: equal sequences are the same row, logged more than once.
    std::sort(changed.begin(), changed.end(),
              [](const RowRecord* a, const RowRecord* b) { return a->firstChange < b->firstChange; });
    // After the sort, a row logged several times sits in adjacent entries, so unique keeps it
    // once.
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    // Rows whose pending() is false are dropped.
    std::erase_if(changed, [](const RowRecord* row) { return !row->pending(); });
    return changed;
}

std::vector<DeltaRow> DataSet::delta() const {
    const std::vector<const RowRecord*> changed = changedRows();
    std::vector<DeltaRow> out;
    out.reserve(changed.size());
    for (const RowRecord* row : changed) {
        DeltaRow d;
        d.status = row->status;
        d.newValues.resize(m_fields.size());
        // An inserted row gets values only for touched fields; an untouched one stays nullopt
        // rather than null.
        if (row->inserted) {
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                if (row->touched[i]) d.newValues[i] = row->values[i];
        } else {
            d.oldValues = row->original();
            // A modified row gets a new value just where it differs from the baseline; a deleted
            // row gets old values only.
            if (row->status == UpdateStatus::usModified)
                for (std::size_t i = 0; i < m_fields.size(); ++i)
                    if (row->values[i] != d.oldValues[i]) d.newValues[i] = row->values[i];
        }
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace dataset
