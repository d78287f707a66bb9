// ResetParams and DumpParams.
#include "foundation/param_procs.h"

#include "platform/fb/field_def.h"
#include "platform/rtl/text_trim.h"

namespace {

// The lowest and highest one-character texts, used as open range ends.
const std::string kMinimumText(1, '\0');
// Compared with the whole value text, the same way as kMinimumText.
const std::string kMaximumText = "\u00FF";

std::string describe(const fb::Param& p) {
    // The checks run in this order: a parameter with no size that was never assigned reads as
    // undefined even when its value is also null. Only a value text exactly equal to one of the
    // two range ends shows as 最小 or 最大.
    if (p.size <= 0 && !p.assigned) return p.name + "  (未定义)";
    if (p.value.isNull()) return p.name + "  (null)";
    const std::string text = p.value.toText();
    if (text == kMinimumText) return p.name + "  最小";
    if (text == kMaximumText) return p.name + "  最大";
    return p.name + "  " + std::string(rtl::trimSpaces(text));
}

}  // namespace

void ResetParams(fb::Params* params, bool forced) {
    if (!params) return;
    for (fb::Param& p : *params) {
        // Without forced, a parameter that already has a type keeps its type and size.
        if (forced || p.dataType == fb::DataType::Unknown) {
            p.dataType = fb::DataType::String;
            p.size = 1;
        }
        // This runs on every branch, so each parameter ends up null.
        p.setNull();
    }
}

void DumpParams(const fb::Params* params, std::string& text) {
    // Cleared first, so a null list leaves an empty text.
    text.clear();
    if (!params) return;
    // The separator goes before each line, so a non-empty text starts with "\r" and has none at
    // its end.
    for (const fb::Param& p : *params) text += "\r" + describe(p);
}
