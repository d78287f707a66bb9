// The registry entry of one compiled program.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/user_fun.h"

namespace fb {
class Connection;
}
class DebugWindow;  // the editor tab showing a program; the workbench implements it
struct Tsnapshot_rec;  // a saved activation, kept while the program is entered again

// The kind of text a registry entry holds.
namespace TextKind {
inline constexpr std::uint8_t Program = 0;
inline constexpr std::uint8_t Sql = 1;      // ":name" words are parameters
inline constexpr std::uint8_t Dynamic = 2;  // run by RunScriptText: "exec" before a program name
}  // namespace TextKind

struct Tfun_rec {
    Tfun_rec();  // counted under "fun:" for as long as it lives
    ~Tfun_rec();
    Tfun_rec(const Tfun_rec&) = delete;
    Tfun_rec& operator=(const Tfun_rec&) = delete;

    fb::Connection* connection = nullptr;
    std::string name;  // the reduced object name; empty for temporary texts
    std::unique_ptr<Tuser_fun> program;
    Tfun_rec* caller = nullptr;
    DebugWindow* window = nullptr;
    std::int32_t depth = 0;
    // An end command arrived while the program's debugged walk ran: CheckPause stops the walk
    // before its next statement. Not part of an activation: a snapshot neither saves nor
    // restores it, so an inner activation cannot lose it.
    std::uint8_t stop_requested = 0;
    // Where a traced call wants the program's return value: its window's walks write into it
    // as an untraced call's run would. Not part of an activation either: the traced call that
    // sets it puts the outer call's value back when its window has closed.
    Tdata_rec* traced_result = nullptr;
    // The error that stopped the last walk of a traced call's window, for the call to raise
    // in its caller as an untraced run's error is raised. Kept and put back like traced_result.
    std::exception_ptr traced_failure;
    std::uint8_t compiled = 0;
    std::uint8_t text_kind = TextKind::Program;
    std::string flag_text;  // p_object.flag when the source was loaded
    std::uint8_t temporary_text = 0;  // statement objects from the pool; errors carry the source
    std::uint8_t stale = 0;
    std::vector<std::unique_ptr<Tsnapshot_rec>> snapshots;  // innermost last
};

// The connection of the program's registry entry, or null.
inline fb::Connection* GetConnection(const Tuser_fun* program) {
    return program && program->registry_entry ? program->registry_entry->connection : nullptr;
}
