// One saved activation of a program entered again while active. The registry entry owns its
// snapshots; the debugger takes and restores them (PushActivation, PopActivation).
#pragma once

#include <cstdint>

#include "interpreter/records.h"

class DebugWindow;
struct Tfun_rec;

struct Tsnapshot_rec {
    Tsnapshot_rec();  // counted under "mng:"
    ~Tsnapshot_rec();
    Tsnapshot_rec(const Tsnapshot_rec&) = delete;
    Tsnapshot_rec& operator=(const Tsnapshot_rec&) = delete;

    Tfun_rec* caller = nullptr;
    // Copies registered in the program: ClearSnapshots must run before its records are swept.
    Tvar_rec* saved_parameters = nullptr;
    Tvar_rec* saved_variables = nullptr;
    DebugWindow* window = nullptr;
    std::uint8_t debugging = 0;
    // A traced call of the program itself runs its own debug mode; the caller keeps its own.
    std::uint8_t debug_mode = 0;
    Tnode_rec* current_node = nullptr;
    Tnode_rec* last_paused_node = nullptr;
    std::int32_t depth = 0;
    // The loop and return state of the saved activation, so an inner return or break never
    // ends its caller's walk.
    std::uint8_t continue_flag = 0;
    std::uint8_t break_flag = 0;
    std::uint8_t return_flag = 0;
};
