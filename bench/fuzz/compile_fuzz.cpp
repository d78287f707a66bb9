// Fuzz target: any program text must lex, parse and bind, or fail with an error; never crash,
// hang or leave a record behind.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interpreter/binder.h"
#include "interpreter/fun_rec.h"
#include "interpreter/lexer.h"
#include "interpreter/live_counters.h"
#include "interpreter/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TLiveCounters before = LiveCounters;
    {
        Tfun_rec entry;
        entry.name = "fuzz";
        entry.program = CreateUserFun(std::string(reinterpret_cast<const char*>(data), size),
                                      &entry, nullptr);
        Tuser_fun* program = entry.program.get();
        try {
            LexProgram(program, LexContext{});
            ParseProgram(program);
            ValidateNodes(program);
            BindNodes(program, program->first_node, BindContext{});
        } catch (const std::exception&) {
        }
        ReleaseCompiled(program);
    }
    // Every record a compile makes must be gone after the sweep.
    if (LiveCounters.stt != before.stt || LiveCounters.mdl != before.mdl ||
        LiveCounters.value != before.value || LiveCounters.var != before.var ||
        LiveCounters.str != before.str || LiveCounters.opr != before.opr ||
        LiveCounters.num != before.num || LiveCounters.sql != before.sql ||
        LiveCounters.cmd != before.cmd || LiveCounters.prc != before.prc)
        std::abort();
    return 0;
}
