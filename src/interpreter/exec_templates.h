// The template programs exec_cmd and exec_sql run their statement in: compiled once per kind
// and connection, kept prepared between calls, and held outside the registry, so that no walk
// of the registry takes them for programs of the user's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interpreter/records.h"

namespace fb {
class Connection;
class Params;
class Query;
}  // namespace fb
struct ExecTemplate;
struct Tfun_rec;

// One call's use of the template of its kind (NodeKind::Command or NodeKind::Select) on
// CurrentConnection: the kept one, or a fresh one while the kept one serves a call further
// out. Its statement runs on the caller's connection, whatever connection an earlier call used.
class TemplateRun {
public:
    explicit TemplateRun(std::uint8_t kind);
    ~TemplateRun();
    TemplateRun(const TemplateRun&) = delete;
    TemplateRun& operator=(const TemplateRun&) = delete;

    // The statement's text becomes the given one as it stands; its parameters start null.
    // The same text as the call before keeps the statement prepared.
    void setStatementText(const std::string& sql);
    fb::Params& parameters();
    Tsql_rec* selectObject() const;
    // The values are the program's parameters for the run: the statement's parameters are
    // bound by name from them. They belong to the caller, so the chain is handed back before
    // the run ends and nothing of the template writes into them.
    void run(Tvar_rec* values);

private:
    Tfun_rec* m_callerEntry;
    std::uint64_t m_generation;  // of the kept templates when the call began
    std::unique_ptr<ExecTemplate> m_template;
};

// Frees the kept templates (the registry's end); one in use goes when its call returns.
void FreeExecTemplates();
// Lets go of the kept templates' prepared statements, once no program runs any more: a
// statement held prepared keeps Firebird from dropping or altering the tables it names.
void ReleaseExecStatements() noexcept;
// The statement of the kept template of the kind on the connection, or null.
const fb::Query* KeptExecStatement(std::uint8_t kind, const fb::Connection* connection);
