// The keyed cipher stream's reading and writing.
#include "foundation/security_stream.h"

#include <vector>

std::size_t Tsecurity_stream::Write(const void* buffer, std::size_t count) {
    // With an empty key the stream stores bytes unchanged.
    if (key.empty()) return MemoryStream::Write(buffer, count);
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::vector<unsigned char> enciphered(count);
    // The addition wraps modulo 256. With key "a" (0x61), byte 0xF0 becomes 0x51.
    for (std::size_t i = 0; i < count; ++i)
        enciphered[i] = static_cast<unsigned char>(
            static_cast<unsigned char>(key[i % key.size()]) + in[i]);
    return MemoryStream::Write(enciphered.data(), count);
}

std::size_t Tsecurity_stream::Read(void* buffer, std::size_t count) {
    if (key.empty()) return MemoryStream::Read(buffer, count);
    std::vector<unsigned char> enciphered(count);
    // The read may return fewer bytes than `count`; only the bytes actually read are deciphered.
    const std::size_t read = MemoryStream::Read(enciphered.data(), count);
    auto* out = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; i < read; ++i)
        out[i] = static_cast<unsigned char>(enciphered[i] -
                                            static_cast<unsigned char>(key[i % key.size()]));
    return read;
}
