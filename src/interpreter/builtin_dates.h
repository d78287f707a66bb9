// The built-in date functions: getdate, isdate, dateadd, datepart, datediff and convert.
// Each follows the built-ins' convention (builtins.h); the clock can be replaced for tests.
#pragma once

#include <functional>

#include "interpreter/records.h"

void BuiltinGetdate(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinIsdate(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinDateadd(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinDatepart(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinDatediff(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinConvert(Tvar_rec* arguments, Tdata_rec* result);

// The clock getdate and the two-digit-year window read: the current date serial.
using DateClock = std::function<double()>;
void SetDateClock(DateClock clock);  // an empty function restores the system clock
double CurrentDateSerial();
