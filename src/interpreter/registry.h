// The registry of compiled programs: entries, their staleness and reload, the loading of
// stored programs from p_object, and the connection globals.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interpreter/connection_list.h"
#include "interpreter/fun_rec.h"
#include "interpreter/lexer.h"

namespace fb {
class Connection;
}

// Every registry entry of the run, in creation order.
extern std::vector<std::unique_ptr<Tfun_rec>> FunRecList;
// The connection that built-ins, registry lookups and newly loaded callees use.
extern fb::Connection* CurrentConnection;

// The object part of a qualified name, blanks cut, lower-cased.
std::string ReducedProgramName(const std::string& name);

Tfun_rec* CreateFunRec(const std::string& name, fb::Connection* connection,
                       const std::string& source, const std::string& flagText, Tfun_rec* caller);
// An unnamed entry without a database that the registry does not list: no walk of the
// registry sees it, and its owner frees it with FreePrivateFunRec.
std::unique_ptr<Tfun_rec> CreatePrivateFunRec(const std::string& source);
void FreePrivateFunRec(std::unique_ptr<Tfun_rec> entry) noexcept;
Tfun_rec* FindFunRec(const fb::Connection* connection, const std::string& name);
void FlagStaleFunRecs(const Tfun_rec* skip);
bool CheckFlagChanged(Tfun_rec* entry);
void ReloadFunRec(Tfun_rec* entry);
// Refused for an entry whose program is running.
void FreeFunRec(Tfun_rec* entry);
// Frees the private entries of exec_cmd and exec_sql, then every entry, last first; the text of
// a non-zero "fun:" count ("fun_rec:" and the count), empty when every entry was freed. The
// caller shows it.
std::string FreeAllFunRecs();

// p_object of the given database (the database the call resolves to).
std::string QueryRoutineFlag(fb::Connection* connection, const std::string& name);
bool LoadRoutineSource(fb::Connection* connection, const std::string& name, std::string& source,
                       std::string& flag, bool raise);
bool IsKnownProgram(const std::string& name, fb::Connection* connection);
// 1 function, 2 other program, 0 not registered. An entry not compiled yet is a function when
// its text opens with "create function" or "alter function", so a function may call itself.
int ClassifyRoutineName(const fb::Connection* connection, const std::string& name);
// 1 built-in function, 2 built-in procedure, else ClassifyRoutineName.
int ClassifyCallee(const fb::Connection* connection, const std::string& name);

// The registry as the lexer and the expression compiler see it, for one connection.
class RegistryCallees final : public CalleeDirectory {
public:
    explicit RegistryCallees(fb::Connection* connection) : m_connection(connection) {}
    int ClassifyCallee(const std::string& name) const override;
    bool IsKnownProgram(const std::string& name) const override;

private:
    fb::Connection* m_connection;
};
