// Firebird message buffers to values and back, including text blobs.
#include "platform/fb/message.h"

#include <ibase.h>

#include "platform/fb/error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace fb::detail {

namespace {

using Firebird::IMessageMetadata;

constexpr unsigned kCharSetNone = 0;
constexpr unsigned kCharSetOctets = 1;
constexpr unsigned kCharSetUnicodeFss = 3;
constexpr unsigned kCharSetUtf8 = 4;
constexpr unsigned kMaxSegment = 32 * 1024;

int bytesPerChar(unsigned charSet) {
    switch (charSet) {
        case kCharSetUtf8:
            return 4;
        case kCharSetUnicodeFss:
            return 3;
        default:
            return 1;
    }
}

DataType dataTypeOf(unsigned sqlType, int subType, int scale) {
    switch (sqlType) {
        case SQL_VARYING:
            return DataType::String;
        case SQL_TEXT:
            return DataType::FixedChar;
        case SQL_SHORT:
            return scale < 0 ? DataType::Numeric : DataType::Smallint;
        case SQL_LONG:
            return scale < 0 ? DataType::Numeric : DataType::Integer;
        case SQL_INT64:
            return scale < 0 ? DataType::Numeric : DataType::Bigint;
        case SQL_FLOAT:
            return DataType::Float;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return DataType::Double;
        case SQL_TYPE_DATE:
            return DataType::Date;
        case SQL_TYPE_TIME:
            return DataType::Time;
        case SQL_TIMESTAMP:
            return DataType::DateTime;
        case SQL_BOOLEAN:
            return DataType::Boolean;
        case SQL_BLOB:
            return subType == 1 ? DataType::Memo : DataType::Blob;
        default:
            return DataType::Unknown;
    }
}

int precisionOf(unsigned sqlType, int size) {
    switch (sqlType) {
        case SQL_SHORT:
            return 4;
        case SQL_LONG:
            return 9;
        case SQL_INT64:
            return 18;
        case SQL_FLOAT:
            return 7;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return 15;
        default:
            return size;
    }
}

// A CHAR(n) in a multi-byte character set arrives padded to n × bytes-per-char bytes:
// keep exactly n characters, their own trailing blanks included.
std::string fixedText(const char* data, unsigned length, unsigned charSet) {
    std::string_view bytes(data, length);
    const int width = bytesPerChar(charSet);
    if (width == 1) return std::string(bytes);
    std::size_t characters = length / static_cast<unsigned>(width), seen = 0, i = 0;
    for (; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80) continue;
        if (seen == characters) break;
        ++seen;
    }
    return std::string(bytes.substr(0, i));
}

template <typename T>
T load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

ISC_QUAD writeBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                   std::string_view contents) {
    Status status;
    ISC_QUAD id{};
    Ref<Firebird::IBlob> blob(attachment->createBlob(status.get(), transaction, &id, 0, nullptr));
    status.check();
    for (std::size_t at = 0; at < contents.size(); at += kMaxSegment) {
        std::size_t length = std::min<std::size_t>(kMaxSegment, contents.size() - at);
        blob->putSegment(status.get(), static_cast<unsigned>(length), contents.data() + at);
        status.check();
    }
    blob->close(status.get());
    status.check();
    blob.forget();
    return id;
}

Value decodeValue(const FieldDef& field, const unsigned char* p, BlobReader& blobs) {
    switch (field.sqlType) {
        case SQL_TEXT:
            return Value::text(fixedText(reinterpret_cast<const char*>(p),
                                         static_cast<unsigned>(field.size *
                                                               bytesPerChar(field.charSet)),
                                         static_cast<unsigned>(field.charSet)));
        case SQL_VARYING:
            return Value::text(std::string(reinterpret_cast<const char*>(p) + 2,
                                           load<std::uint16_t>(p)));
        case SQL_SHORT:
            return Value::integer(load<std::int16_t>(p), field.scale);
        case SQL_LONG:
            return Value::integer(load<std::int32_t>(p), field.scale);
        case SQL_INT64:
            return Value::integer(load<std::int64_t>(p), field.scale);
        case SQL_FLOAT:
            return Value::real(load<float>(p));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Value::real(load<double>(p));
        case SQL_TYPE_DATE:
            return Value::date(serialFromFirebird(load<ISC_DATE>(p), 0));
        case SQL_TYPE_TIME:
            return Value::time(serialFromFirebird(15018, load<ISC_TIME>(p)));
        case SQL_TIMESTAMP:
            return Value::dateTime(serialFromFirebird(load<ISC_DATE>(p), load<ISC_TIME>(p + 4)));
        case SQL_BOOLEAN:
            return Value::boolean(*p != 0);
        case SQL_BLOB:
            return Value::text(blobs.read(load<ISC_QUAD>(p)));
        default:
            return Value();  // arrays and other types the workbench does not show
    }
}

}  // namespace

std::vector<FieldDef> describeFields(IMessageMetadata* metadata) {
    std::vector<FieldDef> fields;
    if (!metadata) return fields;
    Status status;
    unsigned count = metadata->getCount(status.get());
    status.check();
    fields.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        FieldDef f;
        f.name = metadata->getAlias(status.get(), i);
        f.field = metadata->getField(status.get(), i);
        f.relation = metadata->getRelation(status.get(), i);
        f.sqlType = static_cast<int>(metadata->getType(status.get(), i) & ~1u);
        f.subType = metadata->getSubType(status.get(), i);
        f.scale = metadata->getScale(status.get(), i);
        f.charSet = static_cast<int>(metadata->getCharSet(status.get(), i));
        f.nullable = metadata->isNullable(status.get(), i);
        unsigned length = metadata->getLength(status.get(), i);
        status.check();
        bool isText = f.sqlType == SQL_TEXT || f.sqlType == SQL_VARYING;
        f.size = static_cast<int>(isText ? length / static_cast<unsigned>(bytesPerChar(
                                                        static_cast<unsigned>(f.charSet)))
                                         : length);
        f.type = dataTypeOf(static_cast<unsigned>(f.sqlType), f.subType, f.scale);
        f.precision = precisionOf(static_cast<unsigned>(f.sqlType), f.size);
        fields.push_back(std::move(f));
    }
    return fields;
}

std::vector<FieldSlot> layoutOf(IMessageMetadata* metadata) {
    std::vector<FieldSlot> slots;
    if (!metadata) return slots;
    Status status;
    unsigned count = metadata->getCount(status.get());
    status.check();
    for (unsigned i = 0; i < count; ++i) {
        FieldSlot slot{metadata->getOffset(status.get(), i), metadata->getNullOffset(status.get(), i)};
        status.check();
        slots.push_back(slot);
    }
    return slots;
}

std::string BlobReader::read(ISC_QUAD id) {
    Status status;
    Ref<Firebird::IBlob> blob(m_attachment->openBlob(status.get(), m_transaction, &id, 0, nullptr));
    status.check();
    m_segment.resize(kMaxSegment);
    std::string contents;
    for (;;) {
        unsigned length = 0;
        int result = blob->getSegment(status.get(), kMaxSegment, m_segment.data(), &length);
        if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT)
            contents.append(m_segment.data(), length);
        else if (result == Firebird::IStatus::RESULT_NO_DATA)
            break;
        else
            status.check();
    }
    blob->close(status.get());
    status.check();
    blob.forget();
    return contents;
}

Row decodeRow(const std::vector<FieldDef>& fields, const std::vector<FieldSlot>& slots,
              const unsigned char* buffer, BlobReader& blobs) {
    Row row;
    row.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (load<std::int16_t>(buffer + slots[i].nullOffset) != 0)
            row.emplace_back();
        else
            row.push_back(decodeValue(fields[i], buffer + slots[i].offset, blobs));
    }
    return row;
}

namespace {

using Wire = InputMessage::Wire;

constexpr unsigned kMaxVarying = 32765;  // the longest VARCHAR a column can have, in bytes
// The two-byte length before a text in a message holds no more: a longer text would arrive cut
// to its length modulo 65,536 without a word from the engine.
constexpr std::size_t kMaxTextParameter = 65533;
// A text slot holds at least this much: the text of any number, date or time stamp, which is
// how the interpreter binds them, fits the first slot it gets.
constexpr unsigned kTextSlotFloor = 32;
// A marker's described length is reserved up to this, so texts of several lengths bound to a
// column keep one slot without making the message as wide as the widest VARCHAR.
constexpr unsigned kTextReserveLimit = 4096;

bool isTextType(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

Wire wireTypeOf(const Value& value, unsigned declaredType) {
    if (declaredType == SQL_BLOB) return {SQL_BLOB, sizeof(ISC_QUAD)};
    switch (value.kind()) {
        case Value::Kind::Integer:
            return {SQL_INT64, 8, value.scale()};
        case Value::Kind::Float:
            return {SQL_DOUBLE, 8};
        case Value::Kind::Date:
            return {SQL_TYPE_DATE, 4};
        case Value::Kind::Time:
            return {SQL_TYPE_TIME, 4};
        case Value::Kind::DateTime:
            return {SQL_TIMESTAMP, 8};
        case Value::Kind::Boolean:
            return {SQL_BOOLEAN, 1};
        case Value::Kind::Text:
        case Value::Kind::Null:
            break;
    }
    const std::size_t size = value.text().size();
    if (size > kMaxTextParameter)
        throw Error("A text of " + std::to_string(size) +
                        " bytes is longer than a parameter takes (" +
                        std::to_string(kMaxTextParameter) + " bytes)",
                    isc_string_truncation, -303, "22001");
    return {SQL_VARYING, static_cast<unsigned>(std::max<std::size_t>(1, size)), 0, kCharSetUtf8};
}

bool fitsSlot(const Wire& wanted, const Wire& slot) {
    if (wanted.type == SQL_BLOB) return slot.type == SQL_BLOB;
    if (slot.declared || wanted.type != slot.type) return false;
    if (wanted.type == SQL_VARYING) return wanted.length <= slot.length;
    return wanted.length == slot.length && wanted.scale == slot.scale;
}

// A text's slot is wider than the text, so longer texts later fit it too: the marker's
// described length when it is a text, doubling when a text outgrows the slot.
unsigned textSlotLength(unsigned needed, unsigned described, const Wire& old) {
    if (needed > kMaxVarying) return needed;  // the engine reports it as too long
    unsigned reserve = std::max(kTextSlotFloor, std::min(described, kTextReserveLimit));
    if (old.type == SQL_VARYING && !old.declared) reserve = std::max(reserve, 2 * old.length);
    return std::max(needed, std::min(reserve, kMaxVarying));
}

void encodeValue(const Value& value, unsigned type, unsigned char* p,
                 Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
    int date;
    unsigned time;
    switch (type) {
        case SQL_BLOB:
            store(p, writeBlob(attachment, transaction,
                               value.kind() == Value::Kind::Text ? value.text() : value.toText()));
            break;
        case SQL_INT64:
            store<std::int64_t>(p, value.integerDigits());
            break;
        case SQL_DOUBLE:
            store<double>(p, value.real());
            break;
        case SQL_TYPE_DATE:
            serialToFirebird(value.real(), date, time);
            store<ISC_DATE>(p, date);
            break;
        case SQL_TYPE_TIME:
            serialToFirebird(value.real(), date, time);
            store<ISC_TIME>(p, time);
            break;
        case SQL_TIMESTAMP:
            serialToFirebird(value.real(), date, time);
            store<ISC_DATE>(p, date);
            store<ISC_TIME>(p + 4, time);
            break;
        case SQL_BOOLEAN:
            *p = value.boolean() ? 1 : 0;
            break;
        default:
            store<std::uint16_t>(p, static_cast<std::uint16_t>(value.text().size()));
            std::memcpy(p + 2, value.text().data(), value.text().size());
            break;
    }
}

bool isIntegerType(unsigned type) {
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

bool isFloatType(unsigned type) {
    return type == SQL_FLOAT || type == SQL_DOUBLE || type == SQL_D_FLOAT;
}

// The engine turns a double past what 64 bits hold, or a NaN, into the smallest integer, and
// keeps a NaN or an infinity in a float column, rather than refusing them as it refuses such a
// literal: they are refused here with the engine's own words.
Error outOfRange() {
    return Error(
        "Dynamic SQL Error\n-SQL error code = -303\n"
        "-arithmetic exception, numeric overflow, or string truncation\n"
        "-numeric value is out of range",
        isc_arith_except, -303, "22003");
}

}  // namespace

InputMessage::InputMessage(Ref<IMessageMetadata> declared) : m_declared(std::move(declared)) {
    if (!m_declared) return;
    Status status;
    unsigned markers = m_declared->getCount(status.get());
    status.check();
    for (unsigned i = 0; i < markers; ++i) {
        m_declaredTypes.push_back(m_declared->getType(status.get(), i) & ~1u);
        unsigned length = m_declared->getLength(status.get(), i);
        status.check();
        m_declaredLengths.push_back(isTextType(m_declaredTypes.back()) ? length : 0);
        m_declaredScales.push_back(m_declared->getScale(status.get(), i));
        status.check();
    }
}

void InputMessage::bind(const std::vector<const Value*>& values, Firebird::IAttachment* attachment,
                        Firebird::ITransaction* transaction) {
    if (m_declaredTypes.size() != values.size())
        throw Error("The statement has " + std::to_string(m_declaredTypes.size()) +
                    " parameter markers but " + std::to_string(values.size()) +
                    " values were given");
    if (values.empty()) return;
    m_held.resize(values.size());
    m_exact.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        m_exact[i] = exactForMarker(values[i], i, m_held[i]);
    if (!fits(m_exact)) rebuild(m_exact);
    for (std::size_t i = 0; i < m_exact.size(); ++i) {
        const Slot& slot = m_slots[i];
        bool isNull = m_exact[i]->isNull();
        store<std::int16_t>(m_buffer.data() + slot.nullOffset, isNull ? -1 : 0);
        if (!isNull)
            encodeValue(*m_exact[i], slot.wire.type, m_buffer.data() + slot.offset, attachment,
                        transaction);
    }
}

// A double bound to a number marker: refused when it is no number, or when no 64-bit integer
// of an integer or decimal marker's scale holds it; a whole one goes to such a marker as its
// integer, which the engine converts exactly (it wraps whole doubles just under 2^63).
const Value* InputMessage::exactForMarker(const Value* value, std::size_t marker,
                                          Value& held) const {
    if (value->kind() != Value::Kind::Float) return value;
    const double number = value->real();
    if (isFloatType(m_declaredTypes[marker]) && !std::isfinite(number)) throw outOfRange();
    if (!isIntegerType(m_declaredTypes[marker])) return value;
    const double scaled = number * std::pow(10.0, -m_declaredScales[marker]);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(scaled >= -kTwoTo63 && scaled < kTwoTo63)) throw outOfRange();
    if (number != std::trunc(number)) return value;
    held = Value::integer(static_cast<std::int64_t>(number));
    return &held;
}

bool InputMessage::fits(const std::vector<const Value*>& values) const {
    if (m_slots.empty()) return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!values[i]->isNull() &&
            !fitsSlot(wireTypeOf(*values[i], m_declaredTypes[i]), m_slots[i].wire))
            return false;
    return true;
}

// Slots that still fit keep their wire type, so values that take turns do not rebuild the
// layout each time; the new layout replaces the old one only once it is complete.
void InputMessage::rebuild(const std::vector<const Value*>& values) {
    Status status;
    Ref<Firebird::IMetadataBuilder> builder(m_declared->getBuilder(status.get()));
    status.check();
    std::vector<Slot> slots(values.size());
    for (unsigned i = 0; i < values.size(); ++i) {
        Wire& wire = slots[i].wire;
        const Wire old =
            m_slots.empty() ? Wire{m_declaredTypes[i], 0, 0, 0, true} : m_slots[i].wire;
        if (values[i]->isNull()) {
            wire = old;
        } else {
            wire = wireTypeOf(*values[i], m_declaredTypes[i]);
            if (fitsSlot(wire, old))
                wire = old;
            else if (wire.type == SQL_VARYING)
                wire.length = textSlotLength(wire.length, m_declaredLengths[i], old);
        }
        builder->setType(status.get(), i, wire.type | 1u);
        if (!wire.declared && wire.type != SQL_BLOB) {
            builder->setLength(status.get(), i, wire.length);
            builder->setScale(status.get(), i, wire.scale);
            builder->setCharSet(status.get(), i, wire.charSet);
            builder->setSubType(status.get(), i, 0);
        }
        status.check();
    }
    Ref<IMessageMetadata> metadata(builder->getMetadata(status.get()));
    status.check();
    std::vector<unsigned char> buffer(metadata->getMessageLength(status.get()), 0);
    status.check();
    for (unsigned i = 0; i < values.size(); ++i) {
        slots[i].offset = metadata->getOffset(status.get(), i);
        slots[i].nullOffset = metadata->getNullOffset(status.get(), i);
        status.check();
    }
    m_metadata = std::move(metadata);
    m_buffer = std::move(buffer);
    m_slots = std::move(slots);
}

}  // namespace fb::detail
