// The catalog's type codes of the types statements describe.
#include "platform/fb/field_type_code.h"

#include <ibase.h>

namespace fb::FieldTypeCode {

int OfMessageType(int sqlType) {
    switch (sqlType) {
        case SQL_SHORT: return Short;
        case SQL_LONG: return Long;
        case SQL_INT64: return Int64;
        case SQL_FLOAT: return Float;
        case SQL_D_FLOAT: return DFloat;
        case SQL_DOUBLE: return Double;
        case SQL_TYPE_DATE: return Date;
        case SQL_TYPE_TIME: return Time;
        case SQL_TIMESTAMP: return Timestamp;
        case SQL_BOOLEAN: return Boolean;
        case SQL_TEXT: return Text;
        case SQL_VARYING: return Varying;
        case SQL_BLOB: return Blob;
        default: return 0;
    }
}

}  // namespace fb::FieldTypeCode
