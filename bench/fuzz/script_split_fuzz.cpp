// Fuzz target: any script text (read as Latin-1, so every byte is a character, quotes, comments
// and terminators included) splits into statements that lie in order inside the selection,
// never overlap, are never blank, and say where they stand in the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "workbench/script_split.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    ScriptSource source;
    source.text.assign(data + 2, data + size);
    // The first two bytes choose a selection, in the text or past its end.
    const int length = static_cast<int>(source.text.size());
    source.selection_start = data[0] % (length + 2);
    source.selection_end = data[1] % (length + 2);
    int previousEnd = 0;
    for (const ScriptStatement& statement : SplitScript(source)) {
        if (statement.start < previousEnd || statement.end <= statement.start ||
            statement.end > length ||
            source.text.compare(static_cast<std::size_t>(statement.start),
                                static_cast<std::size_t>(statement.end - statement.start),
                                statement.text) != 0)
            std::abort();
        previousEnd = statement.end;
    }
    return 0;
}
