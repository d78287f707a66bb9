// A field or parameter value: null, exact integer with scale, float, text, date-time or boolean.
#pragma once

#include <cstdint>
#include <string>

namespace fb {

class Value {
public:
    enum class Kind : std::uint8_t { Null, Integer, Float, Text, Date, Time, DateTime, Boolean };

    Value() = default;  // null
    static Value integer(std::int64_t digits, int scale = 0);  // digits × 10^scale, scale ≤ 0
    static Value real(double v);
    static Value text(std::string v);
    // Date serials: days since 1899-12-30 with the time of day as the fraction.
    static Value date(double serial);
    static Value time(double serial);
    static Value dateTime(double serial);
    static Value boolean(bool v);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isDateKind() const {
        return m_kind == Kind::Date || m_kind == Kind::Time || m_kind == Kind::DateTime;
    }
    std::int64_t integerDigits() const { return m_integer; }  // Integer: value × 10^-scale
    int scale() const { return m_scale; }
    double real() const { return m_real; }          // Float, and the serial of date kinds
    const std::string& text() const { return m_text; }
    bool boolean() const { return m_integer != 0; }

    // Display text: exact decimals for integers, "yyyy-mm-dd hh:mm:ss[.zzz]" for date-times
    // (the milliseconds cut, never rounded), "True"/"False", up to 15 significant digits for
    // floats, "" for null.
    std::string toText() const;
    // The text that reads back as this very value, for an editor: the shortest digits that give
    // the same double, times to the 1/10000 s the database keeps; otherwise as toText().
    std::string exactText() const;

    bool operator==(const Value&) const = default;

private:
    static Value dated(Kind kind, double serial);
    std::string textOf(bool exact) const;

    Kind m_kind = Kind::Null;
    std::int8_t m_scale = 0;
    std::int64_t m_integer = 0;
    double m_real = 0;
    std::string m_text;
};

// Exact decimal text of digits × 10^scale ("-0.05" for -5 and scale -2).
std::string scaledToText(std::int64_t digits, int scale);

// Calendar conversions between Firebird's day numbers and date serials.
double serialFromFirebird(int firebirdDate, unsigned firebirdTime);
void serialToFirebird(double serial, int& firebirdDate, unsigned& firebirdTime);

}  // namespace fb
