// The BIFF8 record types and BOF values the .xls reader and writer share, so that both speak
// of a record by the same name.
#pragma once

#include <cstdint>

namespace office {

enum BiffRecordType : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDate1904 = 0x0022,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kWsBool = 0x0081,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// A BOF record names the BIFF version and what the substream that it opens holds.
inline constexpr std::uint16_t kBiff8 = 0x0600;
inline constexpr std::uint16_t kGlobalsKind = 0x0005;
inline constexpr std::uint16_t kWorksheetKind = 0x0010;
inline constexpr std::uint16_t kChartKind = 0x0020;

}  // namespace office
