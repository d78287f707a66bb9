// The registry of opened databases and the catalog queries of each.
#include "foundation/database_rec.h"
#include "platform/rtl/ascii_case.h"

namespace {

struct CatalogEntry {
    const char* providerPrefix;
    const char* sql;
};

// In CatalogCategory order. The texts go to the engine exactly as they stand, blanks included.
constexpr std::array<CatalogEntry, kCatalogCategoryCount> kCatalog{{
    {"table_prd_",
     "select rdb$relation_name obj_name,RDB$DESCRIPTION remark from rdb$relations WHERE "
     "rdb$relation_type=0    AND rdb$system_flag=0 ORDER BY rdb$relation_name"},
    {"viewer_prd_",
     "select rdb$relation_name obj_name,RDB$DESCRIPTION remark from rdb$relations WHERE "
     "rdb$relation_type=1   AND rdb$system_flag=0 ORDER BY rdb$relation_name"},
    {"procedure_prd_",
     "select RDB$PROCEDURE_NAME obj_name from RDB$PROCEDURES WHERE rdb$system_flag=0   "
     "ORDER BY RDB$PROCEDURE_NAME"},
    {"function_prd_",
     "select RDB$FUNCTION_NAME obj_name from RDB$FUNCTIONS WHERE rdb$system_flag=0   "
     "ORDER BY RDB$FUNCTION_NAME"},
    {"customer_prd_", "select * from p_object   ORDER BY obj_name"},
    {"index_prd_",
     "SELECT b.RDB$RELATION_NAME own_name,B.RDB$CONSTRAINT_NAME obj_name,B.RDB$CONSTRAINT_TYPE "
     "INDEX_TYPE FROM RDB$RELATION_CONSTRAINTS b  WHERE (b.RDB$CONSTRAINT_TYPE LIKE "
     "'%PRIMARY%' OR  b.RDB$CONSTRAINT_TYPE LIKE '%UNIQUE%') ORDER BY "
     "RDB$RELATION_NAME,RDB$CONSTRAINT_NAME"},
    // A left join: a foreign key without a matching relation constraint keeps a null owner.
    {"relation_prd_",
     "SELECT b.RDB$RELATION_NAME own_name,a.RDB$CONSTRAINT_NAME obj_name  FROM "
     "RDB$REF_CONSTRAINTS a  LEFT JOIN RDB$RELATION_CONSTRAINTS b  ON  "
     "a.RDB$CONSTRAINT_NAME=b.RDB$CONSTRAINT_NAME  ORDER BY "
     "b.RDB$RELATION_NAME,a.RDB$CONSTRAINT_NAME "},
    {"check_prd_",
     "SELECT b.RDB$RELATION_NAME own_name,b.RDB$CONSTRAINT_NAME obj_name FROM  "
     "RDB$RELATION_CONSTRAINTS b  WHERE  b.RDB$CONSTRAINT_TYPE = 'CHECK' ORDER BY "
     "RDB$RELATION_NAME,RDB$CONSTRAINT_NAME"},
    {"trigger_prd_",
     " SELECT RDB$RELATION_NAME own_name, RDB$TRIGGER_NAME obj_name FROM RDB$TRIGGERS WHERE  "
     "RDB$SYSTEM_FLAG=0 ORDER BY RDB$RELATION_NAME,RDB$TRIGGER_NAME  "},
    {"excepter_prd_",
     "SELECT RDB$EXCEPTION_NAME obj_name,RDB$MESSAGE MESSAGE,RDB$DESCRIPTION DESCRIPTION FROM "
     "RDB$EXCEPTIONS WHERE RDB$SYSTEM_FLAG=0 ORDER BY RDB$EXCEPTION_NAME "},
    {"generator_prd_",
     "SELECT RDB$GENERATOR_NAME obj_name,RDB$GENERATOR_ID GENERATOR_ID,RDB$DESCRIPTION "
     "DESCRIPTION FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG=0 ORDER BY RDB$GENERATOR_NAME "},
}};

const CatalogEntry& entry(CatalogCategory category) {
    return kCatalog.at(static_cast<std::size_t>(category));
}

// Datasets close before their connection goes, so nothing reads through a dead attachment.
void closeRecord(Tdatabase_rec& rec) noexcept {
    for (auto& ds : rec.datasets) {
        try {
            if (ds) ds->close();
        } catch (...) {
        }
    }
    rec.connection.disconnect();
}

}  // namespace

const char* CatalogProviderPrefix(CatalogCategory category) {
    return entry(category).providerPrefix;
}

const char* CatalogSql(CatalogCategory category) { return entry(category).sql; }

Tdatabase_rec::~Tdatabase_rec() { closeRecord(*this); }

std::vector<std::unique_ptr<Tdatabase_rec>>& DatabaseRecList() {
    static std::vector<std::unique_ptr<Tdatabase_rec>> list;
    return list;
}

Tdatabase_rec& GetDatabaseRec(const std::string& name, int ownerComponentCount) {
    if (Tdatabase_rec* found = FindDatabaseRec(name)) return *found;

    // Connection names must be unique, so names that differ only in case cannot both be
    // registered. Checked before anything is built: a failed call leaves the list untouched.
    // Lower-cased the way program text is: A-Z only.
    const std::string connectionName = rtl::lowerAscii(name);
    for (const auto& rec : DatabaseRecList())
        if (rec->connection.name() == connectionName)
            throw DuplicateConnectionNameError("数据库连接名称重复:" + connectionName);

    std::unique_ptr<Tdatabase_rec> rec(new Tdatabase_rec());
    rec->name = name;
    rec->connection.setName(connectionName);
    rec->connection.setParam("SQLDialect", "2");

    const std::string suffix = std::to_string(ownerComponentCount);
    for (int i = 0; i < kCatalogCategoryCount; ++i) {
        const CatalogEntry& e = kCatalog[i];
        rec->queries[i] = std::make_unique<fb::Query>(&rec->connection, e.sql);
        rec->providers[i] =
            std::make_unique<dataset::Provider>(e.providerPrefix + suffix, rec->queries[i].get());
        rec->datasets[i] = std::make_unique<dataset::DataSet>();
        rec->datasets[i]->setProvider(rec->providers[i].get());
    }

    DatabaseRecList().push_back(std::move(rec));
    return *DatabaseRecList().back();
}

Tdatabase_rec* FindDatabaseRec(const std::string& name) {
    for (const auto& rec : DatabaseRecList())
        if (rec->name == name) return rec.get();
    return nullptr;
}

Tdatabase_rec* FindDatabaseRecByConnection(const fb::Connection* connection) {
    for (const auto& rec : DatabaseRecList())
        if (&rec->connection == connection) return rec.get();
    return nullptr;
}

void FreeDatabaseRecs() {
    auto& list = DatabaseRecList();
    for (auto& rec : list) closeRecord(*rec);
    list.clear();
}

void OpenCatalogDataset(Tdatabase_rec& rec, CatalogCategory category) {
    dataset::DataSet& ds = rec.dataset(category);
    // A reconnect opens the categories again: read afresh rather than keep stale rows.
    if (ds.active()) ds.close();
    ds.open();
}

void OpenCatalogDatasets(Tdatabase_rec& rec) {
    for (int i = 0; i < kCatalogCategoryCount; ++i)
        OpenCatalogDataset(rec, static_cast<CatalogCategory>(i));
}
