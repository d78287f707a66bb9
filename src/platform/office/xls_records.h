// The record layer of a BIFF8 "Workbook" stream: records with the CONTINUE records that carry
// their overflow, and the bounded reads of numbers and strings inside them. A workbook is
// whatever a user was sent, so every read is checked against the bytes that are there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/biff8_records.h"

namespace office {

// A record whose bytes run out before what it declares, or a stream that is no BIFF8; a cell
// whose value the file cannot hold names its sheet and place (row 0 for none).
struct BiffCorrupt {
    std::string sheet;
    int row = 0;
    int column = 0;
};

// The "Workbook" stream of an OLE2 compound file, read no further than the file itself goes
// whatever size the container declares. Throws BiffCorrupt when the file has none.
std::string ReadWorkbookStream(const std::string& path);

struct BiffRecord {
    std::uint16_t type = 0;
    std::size_t offset = 0;               // of the record header in the stream
    std::vector<std::string_view> parts;  // the body, then each CONTINUE body
};

// The records of a stream in order; a record cut off by the stream's end is corrupt.
class BiffRecords {
public:
    explicit BiffRecords(std::string_view stream) : m_stream(stream) {}
    bool next(BiffRecord& record);

private:
    std::string_view m_stream;
    std::size_t m_at = 0;
};

// Reads a record's bytes in order across its CONTINUE parts.
class BiffReader {
public:
    explicit BiffReader(const BiffRecord& record) : m_parts(record.parts) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    double f64();
    void skip(std::size_t count);
    bool atEnd();

    // An XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count), rich-text runs
    // and phonetic data skipped. Characters split over a CONTINUE restate their width there.
    std::string unicodeString(bool shortCount = false);

private:
    // The part holding the next byte; at a part's end moves to the next one.
    std::string_view current();

    const std::vector<std::string_view>& m_parts;
    std::size_t m_part = 0;
    std::size_t m_at = 0;
};

// A little-endian 16-bit value inside one record body; BiffCorrupt past its end.
std::uint16_t BiffU16(std::string_view body, std::size_t at);

}  // namespace office
