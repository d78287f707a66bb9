// A select read one row at a time, so that a large table is never held in memory whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fb/field_def.h"
#include "platform/fb/result_set.h"

namespace fb {

class Connection;

// The cursor runs in a read-only, read-committed transaction of its own that stays open until
// the cursor is closed or destroyed, beside whatever else the connection does. The text goes to
// the database as it stands (no ":name" parameters). The connection must outlive the cursor or
// disconnect first; after a disconnect next() throws.
class RowCursor {
public:
    // Prepares and opens the select in `dialect` (0: the connection's). Throws fb::Error.
    RowCursor(Connection& connection, const std::string& sql, int dialect = 0);
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    const std::vector<FieldDef>& fields() const;
    // Reads the next row into `row`; false at the end, when the cursor closes itself.
    bool next(Row& row);
    bool open() const;
    void close() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace fb
