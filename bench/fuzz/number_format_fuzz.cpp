// Fuzz target: any number format code shows any value (numbers, dates, texts, the sheet's two
// extra days and its negative serials, in either date system) as some text, in bounded time,
// without an exception or undefined behaviour. The first 8 bytes are the value, the ninth picks
// the kind of cell, the rest is the code.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/office/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const std::string_view code(reinterpret_cast<const char*>(data) + 9, size - 9);
    using office::CellType;
    office::StoredCell cell{{CellType::Number, value, {}}, 0, office::SheetDay::Real};
    switch (data[8] % 4) {
        case 1:
            cell.value.type = CellType::DateTime;
            break;
        case 2:
            cell.value = {CellType::Text, 0, "文本"};
            break;
        case 3:
            cell.value.type = CellType::DateTime;
            cell.day = data[8] & 4   ? office::SheetDay::LeapDay
                       : data[8] & 8 ? office::SheetDay::Negative
                                     : office::SheetDay::DayZero;
            break;
        default:
            break;
    }
    office::NumberFormat(std::string(code)).text(cell, (data[8] & 16) != 0);
    office::IsDateFormat(code);
    return 0;
}
