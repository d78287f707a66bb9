// Helpers on the parameter lists of queries: reset before binding, listing for messages.
#pragma once

#include <string>

namespace fb {
class Params;
}

// Gives every parameter a null value; with forced set, or for a parameter of unknown type,
// the type becomes a string of size 1 first. A null list does nothing.
void ResetParams(fb::Params* params, bool forced);

// One line per parameter, each preceded by "\r": the name, two blanks and "(未定义)",
// "(null)", "最小" (the text of code 0), "最大" (the character of code 255) or the trimmed
// value text.
void DumpParams(const fb::Params* params, std::string& text);
