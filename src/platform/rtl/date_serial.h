// Date serials: days since 1899-12-30 as the integer part, the time of day as the fraction.
#pragma once

#include <stdexcept>

#include "platform/user_error.h"

namespace rtl {

// Before 1899-12-30 the integer part is negative and the fraction still counts
// forward from midnight: -1.25 is 1899-12-29 06:00. Dates are proleptic
// Gregorian, years 1 to 9999.

class ConvertError : public UserError {
public:
    using UserError::UserError;
};

// Throws ConvertError for a date or time that does not exist.
double encodeDate(int year, int month, int day);
bool tryEncodeDate(int year, int month, int day, double& out);
double encodeTime(int hour, int minute, int second, int msec);
bool tryEncodeTime(int hour, int minute, int second, int msec, double& out);

// The serial is rounded to the nearest millisecond first, so 23:59:59.9996
// reads as midnight of the next day in both functions. A serial outside years
// 1 to 9999 (or not finite) gives zeros.
void decodeDate(double serial, int& year, int& month, int& day);
void decodeTime(double serial, int& hour, int& minute, int& second, int& msec);
// True for a finite serial inside years 1 to 9999, its time rounded to the 1/10,000 s a
// database keeps (not to the millisecond, which would carry 9999-12-31 23:59:59.9999 past the
// calendar's end).
bool serialInRange(double serial);

// The day of `date` at the time of day of `time`, following the sign convention.
double combineDateTime(double date, double time);

// Local date and time.
double now();
int currentYear();

}  // namespace rtl
