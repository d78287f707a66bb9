// The kept template programs of exec_cmd and exec_sql.
#include "interpreter/exec_templates.h"

#include <algorithm>
#include <vector>

#include "foundation/param_procs.h"
#include "interpreter/debugger.h"
#include "interpreter/error.h"
#include "interpreter/executor.h"
#include "interpreter/fun_rec.h"
#include "interpreter/parser.h"
#include "interpreter/registry.h"
#include "interpreter/runtime_error.h"
#include "interpreter/sql_layer.h"
#include "interpreter/sql_prepare.h"
#include "interpreter/statement_objects.h"
#include "interpreter/user_fun.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/query.h"

// A compiled template. Its statement's text changes from call to call; the program around it
// is compiled once.
struct ExecTemplate {
    ExecTemplate() = default;
    ~ExecTemplate() { FreePrivateFunRec(std::move(entry)); }
    ExecTemplate(const ExecTemplate&) = delete;
    ExecTemplate& operator=(const ExecTemplate&) = delete;

    std::uint8_t kind = 0;
    // Compared, never used: the query lets go of a connection that is destroyed.
    const fb::Connection* connection = nullptr;
    const SqlLayer* layer = nullptr;  // the compile's; another layer compiles its own
    std::unique_ptr<Tfun_rec> entry;
    Tnode_rec* node = nullptr;
    bool ddlText = false;  // the statement names an object of create, alter or drop

    Tuser_fun* program() const { return entry->program.get(); }
    fb::Query* query() const {
        if (node->kind == NodeKind::Command)
            return node->command_object ? node->command_object->command.get() : nullptr;
        return node->select_object ? node->select_object->sql_dataset.get() : nullptr;
    }
    bool sameKey(const ExecTemplate& other) const {
        return kind == other.kind && connection == other.connection && layer == other.layer;
    }
};

namespace {

struct TemplateText {
    const char* text;
    const char* missing;  // the error when the compile gives no statement of the kind
};

// Compiled without a database, since the placeholder statement must not be prepared.
TemplateText templateText(std::uint8_t kind) {
    if (kind == NodeKind::Command) return {"delete from table where 1=0", "no find cmd!"};
    return {"select * from table where 1=0", "no find sql!"};
}

std::vector<std::unique_ptr<ExecTemplate>>& keptTemplates() {
    static std::vector<std::unique_ptr<ExecTemplate>> kept;
    return kept;
}

// Counts FreeExecTemplates: a template in use when it ran is not kept after its call.
std::uint64_t& keptGeneration() {
    static std::uint64_t generation = 0;
    return generation;
}

Tnode_rec* firstTopLevelNode(const Tuser_fun* program, std::uint8_t kind) {
    for (Tnode_rec* node = program->first_node; node; node = node->next)
        if (node->kind == kind) return node;
    return nullptr;
}

std::unique_ptr<ExecTemplate> compileTemplate(std::uint8_t kind, fb::Connection* connection) {
    const TemplateText text = templateText(kind);
    auto compiled = std::make_unique<ExecTemplate>();
    compiled->kind = kind;
    compiled->connection = connection;
    compiled->layer = InterpreterSql;
    compiled->entry = CreatePrivateFunRec(text.text);
    CompileProgram(compiled->program());
    compiled->node = firstTopLevelNode(compiled->program(), kind);
    if (!compiled->node || !compiled->query()) throw InterpreterError(text.missing);
    return compiled;
}

// Templates whose connection was destroyed since: their query no longer names it.
void dropOrphans() {
    std::erase_if(keptTemplates(), [](const std::unique_ptr<ExecTemplate>& kept) {
        return kept->connection && !kept->query()->connection();
    });
}

std::unique_ptr<ExecTemplate> takeKept(std::uint8_t kind, fb::Connection* connection) {
    auto& kept = keptTemplates();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if ((*it)->kind != kind || (*it)->connection != connection ||
            (*it)->layer != InterpreterSql)
            continue;
        std::unique_ptr<ExecTemplate> taken = std::move(*it);
        kept.erase(it);
        return taken;
    }
    return nullptr;
}

std::unique_ptr<ExecTemplate> templateFor(std::uint8_t kind, fb::Connection* connection) {
    std::unique_ptr<ExecTemplate> found = takeKept(kind, connection);
    if (!found) {
        dropOrphans();
        found = compileTemplate(kind, connection);
    }
    // A connection made at a destroyed one's address takes its place here.
    found->query()->setConnection(connection);
    return found;
}

// Kept unless a template of the same key was kept meanwhile (by a call nested inside this
// one) or the templates were freed since the call began.
void keepOrFree(std::unique_ptr<ExecTemplate> used, std::uint64_t generation) noexcept {
    if (generation != keptGeneration()) return;
    auto& kept = keptTemplates();
    if (std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k->sameKey(*used); }))
        return;
    try {
        kept.push_back(std::move(used));
    } catch (...) {
        // Not kept: the next call compiles a template again.
    }
}

// Answers for the last program asked about: a loop of calls asks about the same one.
bool namesDdlObjects(const Tuser_fun* program) {
    static const Tuser_fun* lastProgram = nullptr;
    static std::string lastSource;
    static bool lastAnswer = false;
    if (program != lastProgram || program->source != lastSource) {
        lastAnswer = !DdlObjectsOfText(program->source).named.empty();
        lastProgram = program;
        lastSource = program->source;
    }
    return lastAnswer;
}

// A prepared statement keeps Firebird from dropping or altering the tables it names, as it
// did not while each call freed its template. So it stays prepared only for the next call of
// a running program that makes no DDL of its own, and never after a DDL statement.
bool keepsPrepared(const ExecTemplate& used, const Tfun_rec* caller) {
    if (used.ddlText || !caller || !caller->program) return false;
    const Tuser_fun* program = caller->program.get();
    return IsProgramActive(program) && !namesDdlObjects(program);
}

void setParameters(Tuser_fun* program, Tvar_rec* chain) {
    program->parameters = chain;
    MarkChainsChanged(program);
}

// What a fresh text's parameter list holds: the name alone.
void clearParameters(fb::Params& parameters) {
    for (fb::Param& parameter : parameters) {
        fb::Param fresh;
        fresh.name = std::move(parameter.name);
        parameter = std::move(fresh);
    }
}

// A template's state after its call: the caller's chain handed back, the rows of a select let
// go, the statement let go of unless kept prepared.
void finishCall(ExecTemplate& used, const Tfun_rec* caller) noexcept {
    try {
        setParameters(used.program(), nullptr);
        if (used.kind == NodeKind::Select && used.node->select_object->client_dataset)
            used.node->select_object->client_dataset->close();
        if (!keepsPrepared(used, caller)) used.query()->unprepare();
    } catch (...) {
        used.query()->unprepare();
    }
}

}  // namespace

TemplateRun::TemplateRun(std::uint8_t kind)
    : m_callerEntry(CurrentFunRec), m_generation(keptGeneration()) {
    try {
        m_template = templateFor(kind, CurrentConnection);
    } catch (...) {
        CurrentFunRec = m_callerEntry;
        throw;
    }
}

TemplateRun::~TemplateRun() {
    finishCall(*m_template, m_callerEntry);
    keepOrFree(std::move(m_template), m_generation);
    CurrentFunRec = m_callerEntry;
}

void TemplateRun::setStatementText(const std::string& sql) {
    fb::Query* query = m_template->query();
    if (query->sql() == sql) {
        clearParameters(query->params());
    } else {
        // Cleared first: a new text would otherwise keep the values of same-named parameters.
        query->params().clear();
        query->setSql(sql);
        m_template->ddlText = !DdlObjectsOfText(sql).named.empty();
    }
    ResetParams(&query->params(), false);
}

fb::Params& TemplateRun::parameters() { return m_template->query()->params(); }

Tsql_rec* TemplateRun::selectObject() const { return m_template->node->select_object; }

void TemplateRun::run(Tvar_rec* values) {
    Tuser_fun* program = m_template->program();
    PushActivation(program);
    try {
        setParameters(program, nullptr);
        PrepareRun(program, nullptr, nullptr);
        setParameters(program, values);
        RunFrom(program, m_template->node, nullptr);
    } catch (...) {
        setParameters(program, nullptr);
        try {
            FinishRun(program);
        } catch (...) {
            // The statement's own error is the one to report.
        }
        throw;
    }
    setParameters(program, nullptr);
    FinishRun(program);
}

void FreeExecTemplates() {
    ++keptGeneration();
    keptTemplates().clear();
}

void ReleaseExecStatements() noexcept {
    for (const auto& kept : keptTemplates()) kept->query()->unprepare();
}

const fb::Query* KeptExecStatement(std::uint8_t kind, const fb::Connection* connection) {
    for (const auto& kept : keptTemplates())
        if (kept->kind == kind && kept->connection == connection) return kept->query();
    return nullptr;
}
