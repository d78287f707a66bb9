// A query's rows read completely into memory, with their field definitions.
#pragma once

#include <string>
#include <vector>

#include "platform/fb/field_def.h"
#include "platform/fb/value.h"

namespace fb {

using Row = std::vector<Value>;

struct ResultSet {
    std::vector<FieldDef> fields;
    std::vector<Row> rows;

    // Index of the field of that name without regard to ASCII case, or -1.
    int fieldIndex(const std::string& name) const;
};

}  // namespace fb
