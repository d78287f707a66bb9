// Creating and freeing statement objects.
#include "interpreter/statement_objects.h"

#include <algorithm>

#include "interpreter/qualified_name.h"
#include "interpreter/user_fun.h"

int ProviderNumber = 0;

Tsql_rec* CreateSqlObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection) {
    Tsql_rec* object = program->select_objects.create();
    object->sql_dataset = std::make_unique<fb::Query>(connection);
    object->provider = std::make_unique<dataset::Provider>(
        "prd_" + std::to_string(++ProviderNumber), object->sql_dataset.get());
    object->client_dataset = std::make_unique<dataset::DataSet>();
    object->client_dataset->setProvider(object->provider.get());
    if (node) {
        object->line = node->line;
        node->select_object = object;
        program->nodes_with_datasets.push_back(node);
    }
    return object;
}

void FreeSqlObject(Tuser_fun* program, Tsql_rec* object) {
    if (!program || !program->select_objects.release(object)) return;
    object->client_dataset.reset();
    object->provider.reset();
    object->sql_dataset.reset();
    FreeSqlVarChain(program, object->into_list);
    object->into_list = nullptr;
    std::erase_if(program->nodes_with_datasets,
                  [object](const Tnode_rec* n) { return n->select_object == object; });
}

Tcmd_rec* CreateCmdObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection) {
    Tcmd_rec* object = program->command_objects.create();
    object->command = std::make_unique<fb::Query>(connection);
    if (node) {
        object->line = node->line;
        node->command_object = object;
    }
    return object;
}

void FreeCmdObject(Tuser_fun* program, Tcmd_rec* object) {
    if (!program || !program->command_objects.release(object)) return;
    object->command.reset();
    FreeSqlObject(program, object->target_probe);
}

Tprc_rec* CreatePrcObject(Tuser_fun* program, Tnode_rec* node, fb::Connection* connection) {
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
    if (!program || !program->call_objects.release(object)) return;
    object->stored_proc.reset();
    FreeSqlVarChain(program, object->argument_list);
    object->argument_list = nullptr;
}
