// Encoding of input messages and decoding of output rows; private to the access layer.
#pragma once

#include <vector>

#include "platform/fb/field_def.h"
#include "platform/fb/handles.h"
#include "platform/fb/result_set.h"

namespace fb::detail {

std::vector<FieldDef> describeFields(Firebird::IMessageMetadata* metadata);

// One row of an output buffer; blobs are read through the attachment within the
// transaction that fetched them.
Row decodeRow(Firebird::IMessageMetadata* metadata, const std::vector<FieldDef>& fields,
              const unsigned char* buffer, Firebird::IAttachment* attachment,
              Firebird::ITransaction* transaction);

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
