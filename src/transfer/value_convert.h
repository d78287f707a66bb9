// Putting one source value into one target column: the conversion rules of a transfer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/fb/field_def.h"
#include "platform/fb/value.h"

namespace transfer {

// A column of the target table as the conversion needs it.
struct TargetField {
    std::string name;
    fb::DataType type = fb::DataType::Unknown;
    bool required = false;    // NOT NULL
    bool modifiable = true;   // false for computed columns
    bool operator==(const TargetField&) const = default;
};

// A value to copy: a source field's value, or what a sheet cell holds.
struct SourceCell {
    fb::Value value;
    bool blob = false;  // the source field is a blob (binary or text)
    // A sheet cell (SheetCell's value): its texts go into text columns untrimmed, and messages
    // quote `shown`, the text the sheet shows for it.
    bool sheet = false;
    std::string shown;
    // A fixed-length CHAR source: its trailing blanks are padding, which the target adds again.
    bool fixedChar = false;
    // A sheet's date on no day of the calendar (SheetCell's): no column takes it.
    bool noCalendarDay = false;
    // A sheet's number or date shown by a format of its own (SheetCell's): a text column takes
    // `shown`.
    bool textShown = false;
    // A sheet's number under a format that shows no date or time (SheetCell's): no date column
    // takes it, unless `shown` names a whole date, which a date or time stamp column reads.
    bool shownAsNumber = false;
    // A sheet's number held as its digits, and the double the sheet holds for it (SheetCell's).
    std::optional<double> number = std::nullopt;
};

// The value to bind and the details to log. A value that cannot be converted, or a required
// column left null, fails the row: ok is false, and `unconverted` holds the reason of the first
// (a sheet marks the row with it).
struct Conversion {
    fb::Value value;
    std::vector<std::string> details;
    bool ok = true;
    std::string unconverted;
};

// Values of the same nature go across as values (numbers as numbers, dates and times as they
// are); texts are read without regard to the user's locale: numbers with '.', dates year first.
// A double leaves as its shortest exact text wherever it becomes text or a decimal; a date or
// time outside years 1 to 9999 fails the row.
Conversion ConvertFieldValue(const SourceCell& cell, const TargetField& target);
// The same into `result`, whose buffers a writer converting row after row keeps.
void ConvertFieldValue(const SourceCell& cell, const TargetField& target, Conversion& result);

bool IsTextType(fb::DataType type);
bool IsNumericType(fb::DataType type);
bool IsDateType(fb::DataType type);
bool IsBlobType(fb::DataType type);

}  // namespace transfer
