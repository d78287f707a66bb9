// The keyed cipher stream: a memory stream that adds a repeating key to every byte written
// and subtracts it from every byte read.
#pragma once

#include <string>

#include "platform/rtl/memory_stream.h"

class Tsecurity_stream : public rtl::MemoryStream {
public:
    // Empty: the stream stores bytes as they are. Its bytes are the key's UTF-8 bytes.
    std::string key;

    // The key restarts at its first byte with every call, whatever the position: data written
    // in one call reads back in one call of the same size, or in calls whose sizes (but the
    // last) are multiples of the key's length. LoadFromBytes stores enciphered bytes as they
    // are, so reading deciphers them.
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
};
