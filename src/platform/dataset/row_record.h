// One row of a dataset with its state in the change log; private to the dataset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dataset/data_set.h"

namespace dataset {

struct RowRecord {
    std::uint64_t id = 0;  // what a bookmark holds; unique within the dataset
    std::vector<fb::Value> values;
    // The baseline, kept only once a baseline row is changed; until then values are it.
    std::unique_ptr<std::vector<fb::Value>> baseline;
    UpdateStatus status = UpdateStatus::usUnmodified;
    bool inserted = false;      // born in the change log, not read from the database
    std::vector<bool> touched;  // of an inserted row: the fields given a value
    std::uint64_t firstChange = 0;  // sequence of the first logged change; 0 when none

    // Changes to apply: not for a row that was inserted and deleted again.
    bool pending() const {
        return status != UpdateStatus::usUnmodified &&
               !(inserted && status == UpdateStatus::usDeleted);
    }
    const std::vector<fb::Value>& original() const { return baseline ? *baseline : values; }
};

}  // namespace dataset

namespace dataset {

// One entry of the change log: enough to undo it.
struct DataSet::Change {
    RowRecord* row = nullptr;
    UpdateStatus kind = UpdateStatus::usModified;  // inserted, modified or deleted
    std::vector<fb::Value> valuesBefore;
    std::vector<bool> touchedBefore;
    UpdateStatus statusBefore = UpdateStatus::usUnmodified;
    bool madeBaseline = false;  // this change created the row's baseline copy
    std::uint64_t firstChangeBefore = 0;
    int position = 0;  // the row's place in the display order (for deletes)
};

}  // namespace dataset
