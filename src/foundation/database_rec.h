// The registry of opened databases: per database its connection and the catalog datasets
// that the object tree and the grid show.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dataset/data_set.h"
#include "platform/dataset/provider.h"
#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "platform/rtl/name_value_list.h"
#include "platform/user_error.h"

// The object kinds of the catalog, in the order the tree lists them.
enum class CatalogCategory : std::uint8_t {
    Tables,
    Views,
    Procedures,
    Functions,       // external functions
    StoredPrograms,  // rows of the database's own table p_object
    Indexes,         // primary-key and unique constraints
    ForeignKeys,
    Checks,
    Triggers,
    Exceptions,
    Generators,
};
inline constexpr int kCatalogCategoryCount = 11;

// Provider names are this prefix followed by the owner's component count.
const char* CatalogProviderPrefix(CatalogCategory category);
const char* CatalogSql(CatalogCategory category);

// Creating a record whose connection name (its lower-cased name) is taken already.
class DuplicateConnectionNameError : public UserError {
public:
    using UserError::UserError;
};

class Tdatabase_rec {
public:
    Tdatabase_rec(const Tdatabase_rec&) = delete;
    Tdatabase_rec& operator=(const Tdatabase_rec&) = delete;
    ~Tdatabase_rec();

    dataset::DataSet& dataset(CatalogCategory c) { return *datasets[index(c)]; }
    dataset::Provider& provider(CatalogCategory c) { return *providers[index(c)]; }
    fb::Query& query(CatalogCategory c) { return *queries[index(c)]; }

    std::string name;  // as registered, case kept; the key of the list
    fb::Connection connection;
    // Each dataset reads through its provider, each provider through its query, each query
    // on `connection`: members are destroyed in reverse, so queries go before the connection.
    std::array<std::unique_ptr<dataset::DataSet>, kCatalogCategoryCount> datasets;
    std::array<std::unique_ptr<dataset::Provider>, kCatalogCategoryCount> providers;
    std::array<std::unique_ptr<fb::Query>, kCatalogCategoryCount> queries;
    std::uint8_t obj_kind = 8;  // none
    rtl::NameValueList completion_cache;

private:
    Tdatabase_rec() = default;
    static std::size_t index(CatalogCategory c) { return static_cast<std::size_t>(c); }
    friend Tdatabase_rec& GetDatabaseRec(const std::string& name, int ownerComponentCount);
};

// Every record made since start-up, in creation order.
std::vector<std::unique_ptr<Tdatabase_rec>>& DatabaseRecList();

// The record of exactly that name, created and registered on first use. Its provider names
// end in ownerComponentCount (0 without an owner); its catalog datasets stay closed.
// Throws DuplicateConnectionNameError when another record's name differs only in ASCII
// case, and then registers nothing.
Tdatabase_rec& GetDatabaseRec(const std::string& name, int ownerComponentCount);
// Null when absent; names compare with case.
Tdatabase_rec* FindDatabaseRec(const std::string& name);
// The record owning that very connection object, or null.
Tdatabase_rec* FindDatabaseRecByConnection(const fb::Connection* connection);
// Closes each record's datasets, disconnects it and frees it; the list is then empty.
void FreeDatabaseRecs();

// Reads one category afresh through its query on the record's connection, which must be
// connected. Throws fb::Error when the query fails (StoredPrograms on a database without
// p_object); the dataset then stays closed.
void OpenCatalogDataset(Tdatabase_rec& rec, CatalogCategory category);
// Opens the categories in order; the first fb::Error propagates and the categories after it
// stay closed. A caller that tolerates a failing category opens them one by one instead.
void OpenCatalogDatasets(Tdatabase_rec& rec);
