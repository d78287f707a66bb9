// The built-in procedures of the language.
#pragma once

#include "interpreter/records.h"

// print value: an integer, or the value's text, to OutputControl; then one pass of the event
// loop. Nothing at all happens without an output window.
void BuiltinPrint(Tvar_rec* arguments, Tdata_rec* result);
