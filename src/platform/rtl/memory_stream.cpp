// The memory stream's reading and writing at its position.
#include "platform/rtl/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace rtl {

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
    if (m_position >= m_memory.size()) return 0;
    const std::size_t n = std::min(count, m_memory.size() - m_position);
    std::memcpy(buffer, m_memory.data() + m_position, n);
    m_position += n;
    return n;
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    if (m_position + count > m_memory.size()) m_memory.resize(m_position + count);
    std::memcpy(m_memory.data() + m_position, buffer, count);
    m_position += count;
    return count;
}

void MemoryStream::LoadFromBytes(std::string_view bytes) {
    m_memory.assign(bytes);
    m_position = 0;
}

// One Read of the whole rest, so a keyed stream deciphers it from the key's start.
std::string MemoryStream::ReadAll() {
    std::string bytes(m_position < m_memory.size() ? m_memory.size() - m_position : 0, '\0');
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

void MemoryStream::Clear() {
    m_memory.clear();
    m_position = 0;
}

}  // namespace rtl
