// Shared number procedures.
#include "foundation/number_procs.h"

#include <cmath>
#include <limits>

// RoundDecimal's results depend on the x87 extended type: with a 64-bit long
// double, 1.005 * 100 falls below 100.5 and rounds down.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended type");

double RoundDecimal(long double x, int n) {
    if (n < 0) n = 0;
    for (int i = 0; i < n; ++i) x *= 10;
    const long double whole = std::trunc(x);
    const long double fraction = x - whole;
    double r = static_cast<double>(whole);
    if (fraction >= 0.5L) {
        r += 1;
    } else if (fraction <= -0.5L) {
        r -= 1;
    }
    // Dividing in long double gives the double nearest the decimal result
    // (314 / 10 / 10 in double would be 3.1399999999999997).
    long double result = r;
    for (int i = 0; i < n; ++i) result /= 10;
    return static_cast<double>(result);
}
