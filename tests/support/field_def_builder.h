// A field definition of a hand-made result set, for datasets filled without a query.
#pragma once

#include "platform/fb/field_def.h"

namespace testing_support {

inline fb::FieldDef field(const char* name, fb::DataType type) {
    fb::FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

}  // namespace testing_support
