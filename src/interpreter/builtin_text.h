// The built-in text and number functions. Each follows the built-ins' convention (builtins.h):
// texts are UTF-8 and counted in characters (Unicode code points), except by datalength.
#pragma once

#include "interpreter/records.h"

// isnull and coalesce: the first argument unless it is null, then the second.
void BuiltinIsnull(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinLeft(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinRight(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinTrim(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinLtrim(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinRtrim(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinUpper(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinLower(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinSubstring(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinReplace(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinLen(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinDatalength(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinCharindex(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinChar(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinCast(Tvar_rec* arguments, Tdata_rec* result);

void BuiltinCeiling(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinFloor(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinIsnumeric(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinAbs(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinRound(Tvar_rec* arguments, Tdata_rec* result);
void BuiltinCursorStatus(Tvar_rec* arguments, Tdata_rec* result);
