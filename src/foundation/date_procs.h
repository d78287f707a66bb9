// Shared date procedures.
#pragma once

#include <string_view>

// Reads a date, with or without a time, written year first with '-', '/' or '.'
// between the fields (the year may have two digits), or a time alone. Returns
// the date serial, or 0 when nothing reads. A date before 1899-12-30 gives its
// negative serial whichever separator it uses. Never throws.
double ParseDateLoose(std::string_view text);
// The same with the year that two-digit years and dates without a year are read against.
double ParseDateLoose(std::string_view text, int thisYear);
