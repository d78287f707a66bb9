// Creating and freeing statement objects, and the pool that temporary texts borrow from.
#include "interpreter/statement_objects.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "interpreter/error.h"
#include "interpreter/fun_rec.h"
#include "interpreter/parser.h"
#include "interpreter/qualified_name.h"
#include "interpreter/runtime_error.h"
#include "interpreter/user_fun.h"

// Each select object's provider takes the next number before it is used, so the first is named
// "prd_1"; pooled select entries made by newEntry take numbers from the same counter.
int ProviderNumber = 0;

namespace {

using PoolEntries = std::vector<std::unique_ptr<StatementPoolEntry>>;

// Never destroyed: a record swept during static destruction still finds its entry.
PoolEntries& poolEntries() {
    static auto* entries = new PoolEntries;
    return *entries;
}

// A program without a registry entry never counts as a temporary text, so its objects are always
// built fresh.
bool isTemporaryText(const Tuser_fun* program) {
    return program->registry_entry && program->registry_entry->temporary_text;
}

struct SelectComponents {
    std::unique_ptr<fb::Query> query;
    std::unique_ptr<dataset::Provider> provider;
    std::unique_ptr<dataset::DataSet> dataset;
};

// The query is built first because the provider is given its raw pointer, and the dataset is then
// pointed at the provider. Moving the unique_ptrs out in the return keeps those raw pointers
// valid.
SelectComponents makeSelectComponents(fb::Connection* connection) {
    SelectComponents parts;
    parts.query = std::make_unique<fb::Query>(connection);
    parts.provider = std::make_unique<dataset::Provider>(
        "prd_" + std::to_string(++ProviderNumber), parts.query.get());
    parts.dataset = std::make_unique<dataset::DataSet>();
    parts.dataset->setProvider(parts.provider.get());
    return parts;
}

// Without a node the object keeps its default line of -1 and joins no list. FreeSqlObject later
// erases every listed node whose select object is this one.
void attachSelectObject(Tuser_fun* program, Tnode_rec* node, Tsql_rec* object) {
    if (!node) return;
    object->line = node->line;
    node->select_object = object;
    program->nodes_with_datasets.push_back(node);
}

void attachCommandObject(Tnode_rec* node, Tcmd_rec* object) {
    if (!node) return;
    object->line = node->line;
    node->command_object = object;
}

// A linear scan that returns the first free entry of the kind, in creation order.
StatementPoolEntry* freeEntry(std::uint8_t kind) {
    for (auto& entry : poolEntries())
        if (!entry->in_use && entry->node_kind == kind) return entry.get();
    return nullptr;
}

// A pooled query is made without a connection; each borrower sets its own. Only select entries
// carry a provider and a dataset.
StatementPoolEntry* newEntry(std::uint8_t kind) {
    auto entry = std::make_unique<StatementPoolEntry>();
    entry->node_kind = kind;
    if (kind == NodeKind::Select) {
        SelectComponents parts = makeSelectComponents(nullptr);
        entry->query = std::move(parts.query);
        entry->provider = std::move(parts.provider);
        entry->client_dataset = std::move(parts.dataset);
    } else {
        entry->query = std::make_unique<fb::Query>();
    }
    poolEntries().push_back(std::move(entry));
    // The entry is owned through a unique_ptr, so this pointer stays valid when the vector later
    // grows.
    return poolEntries().back().get();
}

StatementPoolEntry* lendEntry(std::uint8_t kind) {
    StatementPoolEntry* entry = freeEntry(kind);
    if (!entry) entry = newEntry(kind);
    // While in_use is set, freeEntry skips the entry; only giveBack clears it.
    entry->in_use = 1;
    return entry;
}

// Leaves the dataset closed and unfiltered for its next borrower.
void resetDataset(dataset::DataSet* rows) noexcept {
    if (!rows) return;
    try {
        // The filter is cleared only on an open dataset; any failure while closing is swallowed
        // because the function is noexcept.
        if (rows->active()) rows->clearFilter();
        rows->close();
    } catch (...) {
    }
}

// A lent query comes back unprepared: its next borrower sets a text of its own anyway, and a
// statement kept prepared would keep Firebird from dropping the table it reads.
void unprepare(fb::Query* query) noexcept {
    if (query) query->unprepare();
}

void giveBack(Tsql_rec& object) noexcept {
    // pool_entry is cleared before anything is handed back, so a destructor that runs after
    // ReleasePooledStatement finds nothing left to return.
    StatementPoolEntry* entry = object.pool_entry;
    object.pool_entry = nullptr;
    resetDataset(object.client_dataset.get());
    unprepare(object.sql_dataset.get());
    entry->query = std::move(object.sql_dataset);
    entry->provider = std::move(object.provider);
    entry->client_dataset = std::move(object.client_dataset);
    entry->in_use = 0;
}

void giveBack(Tcmd_rec& object) noexcept {
    StatementPoolEntry* entry = object.pool_entry;
    object.pool_entry = nullptr;
    unprepare(object.command.get());
    entry->query = std::move(object.command);
    entry->in_use = 0;
}

// The message is the prefix followed by the caught error's text, and the original error is passed
// on with it.
[[noreturn]] void raiseObjectError(Tuser_fun* program, const char* prefix, const UserError& e) {
    RaiseRuntimeError(program->registry_entry, nullptr, prefix + std::string(e.what()), e);
}

}  // namespace

// The sweep of a temporary text frees its records without the free routines, so the records
// themselves return what they borrowed.
Tsql_rec::~Tsql_rec() {
    if (pool_entry) giveBack(*this);
}

Tcmd_rec::~Tcmd_rec() {
    if (pool_entry) giveBack(*this);
}

Tsql_rec* CreateSqlObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection,
                          bool force) {
    // Without a node nothing would give the borrowed parts back: such objects are made.
    if (!force && node && isTemporaryText(program))
        return AcquirePooledStatement(program, node, connection);
    // A forced or node-less object, or any object of a program that is not a temporary text, owns
    // components built here on the given connection.
    Tsql_rec* object = program->select_objects.create();
    try {
        SelectComponents parts = makeSelectComponents(connection);
        object->sql_dataset = std::move(parts.query);
        object->provider = std::move(parts.provider);
        object->client_dataset = std::move(parts.dataset);
    } catch (const UserError& e) {
        raiseObjectError(program, "创建sql对象失败:", e);
    }
    attachSelectObject(program, node, object);
    return object;
}

void FreeSqlObject(Tuser_fun* program, Tsql_rec* object) {
    // Nothing is freed without a program or when select_objects.release does not accept the
    // object.
    if (!program || !program->select_objects.release(object)) return;
    if (object->pool_entry) {
        ReleasePooledStatement(program, object);
    } else {
        // Parts are dropped in reverse order of construction: the dataset refers to the provider,
        // and the provider refers to the query.
        object->client_dataset.reset();
        object->provider.reset();
        object->sql_dataset.reset();
    }
    // On the pooled path ReleasePooledStatement has already freed the into-list and nulled it.
    FreeSqlVarChain(program, object->into_list);
    object->into_list = nullptr;
    // Only the list entry is removed; the node's select_object pointer is left as it is.
    std::erase_if(program->nodes_with_datasets,
                  [object](const Tnode_rec* n) { return n->select_object == object; });
}

Tcmd_rec* CreateCmdObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection,
                          bool force) {
    if (!force && node && isTemporaryText(program))
        return AcquirePooledCommand(program, node, connection);
    Tcmd_rec* object = program->command_objects.create();
    try {
        object->command = std::make_unique<fb::Query>(connection);
    } catch (const UserError& e) {
        raiseObjectError(program, "创建cmd对象失败:", e);
    }
    attachCommandObject(node, object);
    return object;
}

void FreeCmdObject(Tuser_fun* program, Tcmd_rec* object) {
    if (!program || !program->command_objects.release(object)) return;
    if (object->pool_entry)
        ReleasePooledStatement(program, object);
    else
        object->command.reset();
    // The probe select on the target database goes with its command.
    FreeSqlObject(program, object->target_probe);
    object->target_probe = nullptr;
}

Tprc_rec* CreatePrcObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection) {
    // The callee's name is the token after the first one, e.g. "db.owner.proc" is split into its
    // database, owner and object parts; stored_proc stays empty here.
    if (!node || !node->first_token || !node->first_token->next) return nullptr;
    Tprc_rec* object = program->call_objects.create();
    QualifiedName name = SplitQualifiedName(node->first_token->next->text);
    object->program_name = name.object;
    object->owner_part = name.owner;
    object->database_part = name.database;
    object->line = node->line;
    object->connection = connection;
    node->call_object = object;
    return object;
}

void FreePrcObject(Tuser_fun* program, Tprc_rec* object) {
    // Frees the stored procedure and the argument chain only when call_objects.release accepts the
    // object.
    if (!program || !program->call_objects.release(object)) return;
    object->stored_proc.reset();
    FreeSqlVarChain(program, object->argument_list);
    object->argument_list = nullptr;
}

// A fresh record of the borrowing program holds the lent parts, so no flag, into-list or
// probe of an earlier borrower can reach the next statement.
Tsql_rec* AcquirePooledStatement(Tuser_fun* program, Tnode_rec* node,
                                 fb::Connection* connection) {
    // The components are moved out of the entry, which holds none while lent. The pooled query is
    // pointed at the borrower's connection.
    if (!node) return nullptr;
    StatementPoolEntry* entry = lendEntry(NodeKind::Select);
    Tsql_rec* object = program->select_objects.create();
    object->pool_entry = entry;
    object->sql_dataset = std::move(entry->query);
    object->provider = std::move(entry->provider);
    object->client_dataset = std::move(entry->client_dataset);
    object->sql_dataset->setConnection(connection);
    attachSelectObject(program, node, object);
    return object;
}

Tcmd_rec* AcquirePooledCommand(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection) {
    if (!node) return nullptr;
    // Command entries carry only a query.
    StatementPoolEntry* entry = lendEntry(NodeKind::Command);
    Tcmd_rec* object = program->command_objects.create();
    object->pool_entry = entry;
    object->command = std::move(entry->query);
    object->command->setConnection(connection);
    attachCommandObject(node, object);
    return object;
}

void ReleasePooledStatement(Tuser_fun* program, Tsql_rec* object) {
    // Raised when the object holds no entry or its entry is not marked in use, as on a second
    // release of the same object.
    if (!object || !object->pool_entry || !object->pool_entry->in_use)
        RaiseRuntimeError(program ? program->registry_entry : nullptr, nullptr,
                          "系统错误:000027");
    giveBack(*object);
    // Unlike the command overload, a select also frees its into-list here.
    FreeSqlVarChain(program, object->into_list);
    object->into_list = nullptr;
}

void ReleasePooledStatement(Tuser_fun* program, Tcmd_rec* object) {
    if (!object || !object->pool_entry || !object->pool_entry->in_use)
        RaiseRuntimeError(program ? program->registry_entry : nullptr, nullptr,
                          "系统错误:000027");
    giveBack(*object);
}

// Counts free and lent entries together.
int StatementPoolSize() { return static_cast<int>(poolEntries().size()); }

int StatementPoolInUse() {
    return static_cast<int>(std::count_if(poolEntries().begin(), poolEntries().end(),
                                          [](const auto& entry) { return entry->in_use != 0; }));
}

void FreeStatementPool() {
    // Lent entries survive, so records still holding them can hand their components back later
    // through their destructors.
    std::erase_if(poolEntries(), [](const auto& entry) { return !entry->in_use; });
}
