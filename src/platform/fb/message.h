// Encoding of input messages and decoding of output rows; private to the access layer.
#pragma once

#include <vector>

#include "platform/fb/field_def.h"
#include "platform/fb/handles.h"
#include "platform/fb/result_set.h"

namespace fb::detail {

std::vector<FieldDef> describeFields(Firebird::IMessageMetadata* metadata);

// Where each field and its null flag sit in a message buffer; read once per statement so
// decoding a row makes no calls into the client library.
struct FieldSlot {
    unsigned offset;
    unsigned nullOffset;
};
std::vector<FieldSlot> layoutOf(Firebird::IMessageMetadata* metadata);

// Reads blobs within the transaction that fetched their ids, through one segment buffer
// kept for the whole fetch.
class BlobReader {
public:
    BlobReader(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
        : m_attachment(attachment), m_transaction(transaction) {}
    std::string read(ISC_QUAD id);

private:
    Firebird::IAttachment* m_attachment;
    Firebird::ITransaction* m_transaction;
    std::vector<char> m_segment;
};

// One row of an output buffer.
Row decodeRow(const std::vector<FieldDef>& fields, const std::vector<FieldSlot>& slots,
              const unsigned char* buffer, BlobReader& blobs);

// The input message of a prepared statement, kept from one execution to the next: every
// marker gets the wire type of its value, so the engine converts to the column's type; a value
// bound to a blob marker becomes a blob. Building a layout goes through the client library
// several times a marker, so it is built again only when a value no longer fits its slot:
// another wire type, or a text longer than the slot holds. A null fits any slot.
class InputMessage {
public:
    InputMessage() = default;
    // Takes the statement's input metadata and reads the markers' types once; a statement
    // without markers may give none.
    explicit InputMessage(Ref<Firebird::IMessageMetadata> declared);

    void bind(const std::vector<const Value*>& values, Firebird::IAttachment* attachment,
              Firebird::ITransaction* transaction);
    Firebird::IMessageMetadata* metadata() const { return m_metadata.get(); }
    unsigned char* data() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

    // The wire type a slot was built with; declared is set for a null's slot built from
    // the marker's own type, which no value but a blob fits.
    struct Wire {
        unsigned type = 0;
        unsigned length = 0;
        int scale = 0;
        unsigned charSet = 0;
        bool declared = false;
    };

private:
    struct Slot {
        Wire wire;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    const Value* exactForMarker(const Value* value, std::size_t marker, Value& held) const;
    bool fits(const std::vector<const Value*>& values) const;
    void rebuild(const std::vector<const Value*>& values);

    Ref<Firebird::IMessageMetadata> m_declared;
    std::vector<unsigned> m_declaredTypes;
    std::vector<unsigned> m_declaredLengths;
    std::vector<int> m_declaredScales;
    std::vector<Slot> m_slots;  // empty until the first bind
    Ref<Firebird::IMessageMetadata> m_metadata;
    std::vector<unsigned char> m_buffer;
    // What one bind hands on, kept so that binding in a loop allocates nothing: the value of
    // each marker, or the integer a whole double became.
    std::vector<const Value*> m_exact;
    std::vector<Value> m_held;
};

}  // namespace fb::detail
