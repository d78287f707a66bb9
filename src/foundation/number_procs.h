// Shared number procedures.
#pragma once

// Rounds half away from zero to `n` decimals (n < 0 counts as 0). The scaling
// is done in 80-bit long double, so 2.675 and 1.005 round the way they read.
double RoundDecimal(long double x, int n);
