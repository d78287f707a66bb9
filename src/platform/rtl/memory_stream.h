// A stream over a growing byte buffer, in the manner of the run-time library's memory stream:
// reading and writing at a position, with Read and Write open to derived streams.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

class MemoryStream {
public:
    virtual ~MemoryStream() = default;

    // Up to count bytes from the position; returns how many were read.
    virtual std::size_t Read(void* buffer, std::size_t count);
    // Writes at the position, growing the buffer as needed; returns count.
    virtual std::size_t Write(const void* buffer, std::size_t count);

    // Replaces the whole content by these bytes and goes to its start, without Write.
    void LoadFromBytes(std::string_view bytes);
    // The rest of the content from the position, through Read.
    std::string ReadAll();
    void Clear();

    std::size_t Position() const { return m_position; }
    void Seek(std::size_t position) { m_position = position; }
    std::size_t Size() const { return m_memory.size(); }
    const std::string& Memory() const { return m_memory; }

private:
    std::string m_memory;
    std::size_t m_position = 0;
};

}  // namespace rtl
