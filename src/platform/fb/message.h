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

// The input message for one execution: every marker gets the wire type of its value, so the
// engine converts to the column's type; a value bound to a blob marker becomes a blob.
class InputMessage {
public:
    InputMessage(Firebird::IMessageMetadata* declared, const std::vector<const Value*>& values,
                 Firebird::IAttachment* attachment, Firebird::ITransaction* transaction);
    Firebird::IMessageMetadata* metadata() const { return m_metadata.get(); }
    unsigned char* data() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    Ref<Firebird::IMessageMetadata> m_metadata;
    std::vector<unsigned char> m_buffer;
};

}  // namespace fb::detail
