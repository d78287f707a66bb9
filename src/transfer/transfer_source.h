// What the engine reads from: a database source (tables, columns, selects) or a sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fb/value.h"

namespace transfer {

struct SourceField {
    std::string name;
    bool blob = false;  // binary or text blob: copied whole, never read as a number
    bool fixedChar = false;  // CHAR(n): the database pads its values with blanks
    bool operator==(const SourceField&) const = default;
};

// A select's columns named as a dataset names its fields: a repeated name gets "_1", "_2", ...
// so that each column is listed, mapped and read on its own.
void NameFieldsApart(std::vector<SourceField>& fields);

// The rows of one select, read one at a time.
class SourceRows {
public:
    virtual ~SourceRows() = default;
    virtual const std::vector<SourceField>& fields() const = 0;
    // The next row's values, one per field; false at the end.
    virtual bool next(std::vector<fb::Value>& row) = 0;
};

// A database the rows come from. Errors are UserError whose text is the database's.
class TransferSource {
public:
    virtual ~TransferSource() = default;
    // User tables in name order, and a table's columns in name order, as the source spells them.
    virtual std::vector<std::string> tableNames() = 0;
    virtual std::vector<std::string> columnNames(const std::string& table) = 0;
    // A table or column name as this source's SQL writes it.
    virtual std::string quoteName(const std::string& name) = 0;
    virtual std::unique_ptr<SourceRows> select(const std::string& sql) = 0;
    // The first column of the statement's first row as a number (a count).
    std::int64_t count(const std::string& sql);
};

// A sheet cell as the transfer reads it: what it holds (a number as its double, or as its
// digits when the file writes a whole number past 2^53, a text as it is, a date or time as its
// serial, a truth value or error code as the word the sheet shows;
// null when empty), and the text the sheet shows, which tells an empty row and which messages
// quote.
struct SheetCell {
    fb::Value value;
    std::string text;
    // A date cell on no day of the calendar: the sheet's 1900-01-00 or 1900-02-29, or a negative
    // serial (shown as '#'). `value` holds the serial as the sheet does; the row fails.
    bool noCalendarDay = false;
    // Why a cell with no value to give fails its row, naming the cell (a formula the file holds
    // no result for, a date text that names no date); empty for every other cell.
    std::string refusal;
    // A number or date under a format of its own that the reader shows as the sheet does: a
    // text column takes `text`. Under General, or a format the reader cannot show faithfully, a
    // text column takes the value's exact text.
    bool textShown = false;
    // A number under a format of its own that shows neither a date nor a time: what the sheet
    // shows is no date, so no date or time column takes it, unless it names a whole date
    // ("2024-01-05" under 0000-00-00), which a date or time stamp column reads from `text`.
    bool shownAsNumber = false;
    // A number's double when `value` holds its digits: a float column takes the double the
    // sheet holds, never the digits read again.
    std::optional<double> number = std::nullopt;
};

// The active sheet of a workbook: rows and columns are 1-based.
class SheetSource {
public:
    virtual ~SheetSource() = default;
    virtual int rowCount() const = 0;
    virtual SheetCell cell(int row, int column) const = 0;
    // Names of the header row, from column 1 to the first empty one. Throws UserError naming a
    // title cell that holds no value to name its column with.
    virtual std::vector<std::string> headerNames(int row) const = 0;
    // Keeps the text of a row the target refused beside the source (never in the file).
    virtual void markCell(int row, int column, const std::string& text) = 0;
};

}  // namespace transfer
