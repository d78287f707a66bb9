// The registry of opened databases and its catalog datasets, against real databases.
#include "foundation/database_rec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/connect.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"

using testing_support::TempDatabase;

namespace {

// find_last_not_of gives npos for an all-blank text, and npos + 1 wraps to 0, so the whole text is
// erased. "DEPT   " becomes "DEPT", and "   " becomes "".
std::string trimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Other user attachments to the fixture's database (the fixture's own excluded).
int otherAttachments(TempDatabase& db) {
    // The mon$ tables list live attachments. Excluding current_connection leaves out the fixture's
    // own, and mon$system_flag = 0 leaves out the engine's.
    fb::Query q(&db.connection(),
                "select count(*) from mon$attachments "
                "where mon$system_flag = 0 and mon$attachment_id <> current_connection");
    return static_cast<int>(q.open().rows.at(0).at(0).integerDigits());
}

// Connects a record the way the object tree does.
void connectRec(Tdatabase_rec& rec, TempDatabase& db) {
    std::string error;
    // An empty host makes the file path alone the database to open.
    ConnectDbExpress(rec.connection, "", db.file(), db.user(), db.password(), error);
    ASSERT_EQ(error, "");
}

// Frees the records before a database declared earlier in the test is dropped.
struct RecordsFreed {
    RecordsFreed() = default;
    RecordsFreed(const RecordsFreed&) = delete;
    RecordsFreed& operator=(const RecordsFreed&) = delete;
    ~RecordsFreed() { FreeDatabaseRecs(); }
};

// The registry is global, so records would otherwise carry over from one test to the next.
class DatabaseRecTest : public ::testing::Test {
protected:
    // Records live until freed; no test may see another's.
    void TearDown() override { FreeDatabaseRecs(); }
};

// --- creating and finding records ---

struct CatalogDefinition {
    CatalogCategory category;
    const char* prefix;
    const char* sql;
};

// The expected SQL is compared as an exact string, blanks included, and the entries follow the
// category order.
const CatalogDefinition kDefinitions[] = {
    {CatalogCategory::Tables, "table_prd_",
     "select rdb$relation_name obj_name,RDB$DESCRIPTION remark from rdb$relations WHERE "
     "rdb$relation_type=0    AND rdb$system_flag=0 ORDER BY rdb$relation_name"},
    {CatalogCategory::Views, "viewer_prd_",
     "select rdb$relation_name obj_name,RDB$DESCRIPTION remark from rdb$relations WHERE "
     "rdb$relation_type=1   AND rdb$system_flag=0 ORDER BY rdb$relation_name"},
    {CatalogCategory::Procedures, "procedure_prd_",
     "select RDB$PROCEDURE_NAME obj_name from RDB$PROCEDURES WHERE rdb$system_flag=0   ORDER BY "
     "RDB$PROCEDURE_NAME"},
    {CatalogCategory::Functions, "function_prd_",
     "select RDB$FUNCTION_NAME obj_name from RDB$FUNCTIONS WHERE rdb$system_flag=0   ORDER BY "
     "RDB$FUNCTION_NAME"},
    {CatalogCategory::StoredPrograms, "customer_prd_",
     "select * from p_object   ORDER BY obj_name"},
    {CatalogCategory::Indexes, "index_prd_",
     "SELECT b.RDB$RELATION_NAME own_name,B.RDB$CONSTRAINT_NAME obj_name,B.RDB$CONSTRAINT_TYPE "
     "INDEX_TYPE FROM RDB$RELATION_CONSTRAINTS b  WHERE (b.RDB$CONSTRAINT_TYPE LIKE '%PRIMARY%' "
     "OR  b.RDB$CONSTRAINT_TYPE LIKE '%UNIQUE%') ORDER BY RDB$RELATION_NAME,RDB$CONSTRAINT_NAME"},
    {CatalogCategory::ForeignKeys, "relation_prd_",
     "SELECT b.RDB$RELATION_NAME own_name,a.RDB$CONSTRAINT_NAME obj_name  FROM "
     "RDB$REF_CONSTRAINTS a  LEFT JOIN RDB$RELATION_CONSTRAINTS b  ON  "
     "a.RDB$CONSTRAINT_NAME=b.RDB$CONSTRAINT_NAME  ORDER BY "
     "b.RDB$RELATION_NAME,a.RDB$CONSTRAINT_NAME "},
    {CatalogCategory::Checks, "check_prd_",
     "SELECT b.RDB$RELATION_NAME own_name,b.RDB$CONSTRAINT_NAME obj_name FROM  "
     "RDB$RELATION_CONSTRAINTS b  WHERE  b.RDB$CONSTRAINT_TYPE = 'CHECK' ORDER BY "
     "RDB$RELATION_NAME,RDB$CONSTRAINT_NAME"},
    {CatalogCategory::Triggers, "trigger_prd_",
     " SELECT RDB$RELATION_NAME own_name, RDB$TRIGGER_NAME obj_name FROM RDB$TRIGGERS WHERE  "
     "RDB$SYSTEM_FLAG=0 ORDER BY RDB$RELATION_NAME,RDB$TRIGGER_NAME  "},
    {CatalogCategory::Exceptions, "excepter_prd_",
     "SELECT RDB$EXCEPTION_NAME obj_name,RDB$MESSAGE MESSAGE,RDB$DESCRIPTION DESCRIPTION FROM "
     "RDB$EXCEPTIONS WHERE RDB$SYSTEM_FLAG=0 ORDER BY RDB$EXCEPTION_NAME "},
    {CatalogCategory::Generators, "generator_prd_",
     "SELECT RDB$GENERATOR_NAME obj_name,RDB$GENERATOR_ID GENERATOR_ID,RDB$DESCRIPTION "
     "DESCRIPTION FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG=0 ORDER BY RDB$GENERATOR_NAME "},
};

TEST_F(DatabaseRecTest, NewRecordIsWiredCategoryByCategory) {
    // 57 is the count that ends up in every provider name of this record.
    Tdatabase_rec& rec = GetDatabaseRec("Sales", 57);
    EXPECT_EQ(rec.name, "Sales");
    // The connection name is the record name lowered.
    EXPECT_EQ(rec.connection.name(), "sales");
    EXPECT_EQ(rec.connection.param("SQLDialect"), "2");
    EXPECT_EQ(rec.connection.param("Database"), "");  // set by each connect, not here
    EXPECT_FALSE(rec.connection.connected());
    // A new record starts with obj_kind 8.
    EXPECT_EQ(static_cast<int>(rec.obj_kind), 8);
    EXPECT_EQ(rec.completion_cache.count(), 0);

    // One definition per category, so the loop below covers every category.
    ASSERT_EQ(std::size(kDefinitions), static_cast<std::size_t>(kCatalogCategoryCount));
    for (int i = 0; i < kCatalogCategoryCount; ++i) {
        const CatalogDefinition& d = kDefinitions[i];
        SCOPED_TRACE(d.prefix);
        // The table's index must equal the enum value, so kDefinitions[i] describes category i.
        ASSERT_EQ(static_cast<int>(d.category), i);  // the table is in category order
        EXPECT_EQ(CatalogSql(d.category), std::string(d.sql));
        EXPECT_EQ(CatalogProviderPrefix(d.category), std::string(d.prefix));
        EXPECT_EQ(rec.query(d.category).sql(), d.sql);
        EXPECT_EQ(rec.query(d.category).connection(), &rec.connection);
        // Creating a record prepares no query and opens no dataset. Both wait for a connect.
        EXPECT_FALSE(rec.query(d.category).prepared());
        EXPECT_EQ(rec.provider(d.category).name(), std::string(d.prefix) + "57");
        EXPECT_EQ(rec.provider(d.category).query(), &rec.query(d.category));
        EXPECT_EQ(rec.dataset(d.category).provider(), &rec.provider(d.category));
        EXPECT_FALSE(rec.dataset(d.category).active());
        // The groups are stored in category order as well.
        EXPECT_EQ(rec.datasets[i].get(), &rec.dataset(d.category));
        EXPECT_EQ(rec.providers[i].get(), &rec.provider(d.category));
        EXPECT_EQ(rec.queries[i].get(), &rec.query(d.category));
    }
}

TEST_F(DatabaseRecTest, SecondGetReturnsTheSameRecordAndKeepsItsCount) {
    Tdatabase_rec& first = GetDatabaseRec("Sales", 57);
    first.obj_kind = 3;
    // The count 99 is ignored for an existing record, so its provider names keep 57.
    Tdatabase_rec& again = GetDatabaseRec("Sales", 99);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(DatabaseRecList().size(), 1u);
    EXPECT_EQ(again.obj_kind, 3);
    EXPECT_EQ(again.provider(CatalogCategory::Tables).name(), "table_prd_57");
}

TEST_F(DatabaseRecTest, EachRecordNamesItsProvidersWithItsOwnCount) {
    Tdatabase_rec& a = GetDatabaseRec("A", 57);
    Tdatabase_rec& b = GetDatabaseRec("B", 58);
    // A count of 0 is used as is, for example "table_prd_0".
    Tdatabase_rec& c = GetDatabaseRec("C", 0);
    ASSERT_EQ(DatabaseRecList().size(), 3u);
    EXPECT_EQ(DatabaseRecList()[0].get(), &a);  // creation order
    EXPECT_EQ(DatabaseRecList()[1].get(), &b);
    EXPECT_EQ(DatabaseRecList()[2].get(), &c);
    for (const CatalogDefinition& d : kDefinitions) {
        SCOPED_TRACE(d.prefix);
        EXPECT_EQ(a.provider(d.category).name(), std::string(d.prefix) + "57");
        EXPECT_EQ(b.provider(d.category).name(), std::string(d.prefix) + "58");
        EXPECT_EQ(c.provider(d.category).name(), std::string(d.prefix) + "0");
        EXPECT_NE(&a.query(d.category), &b.query(d.category));
        EXPECT_EQ(b.query(d.category).connection(), &b.connection);
    }
}

// Lookup compares the whole name byte by byte: case, trailing blanks and prefixes all count.
TEST_F(DatabaseRecTest, FindComparesNamesWithCase) {
    Tdatabase_rec& sales = GetDatabaseRec("Sales", 1);
    Tdatabase_rec& chinese = GetDatabaseRec("销售库", 1);
    struct Case {
        const char* name;
        Tdatabase_rec* expected;
    } const cases[] = {
        {"Sales", &sales},    {"sales", nullptr}, {"SALES", nullptr}, {"Sales ", nullptr},
        {"销售库", &chinese}, {"销售", nullptr},  {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindDatabaseRec(c.name), c.expected);
    }
}

TEST_F(DatabaseRecTest, FindByConnectionGoesByIdentity) {
    Tdatabase_rec& a = GetDatabaseRec("A", 1);
    Tdatabase_rec& b = GetDatabaseRec("B", 1);
    EXPECT_EQ(FindDatabaseRecByConnection(&a.connection), &a);
    EXPECT_EQ(FindDatabaseRecByConnection(&b.connection), &b);
    // The same lowered name and the same dialect still do not match. Only the connection's address
    // does.
    fb::Connection sameName("a");
    sameName.setParam("SQLDialect", "2");
    EXPECT_EQ(FindDatabaseRecByConnection(&sameName), nullptr);
    EXPECT_EQ(FindDatabaseRecByConnection(nullptr), nullptr);
}

// Only A-Z are lowered. "Sales销售Ä" becomes "sales销售Ä" with the Ä unchanged, and an empty name is
// accepted.
TEST_F(DatabaseRecTest, AnyNameTextIsAccepted) {
    struct Case {
        const char* name;
        const char* connectionName;  // A-Z lowered only
    } const cases[] = {
        {"销售库", "销售库"}, {"Sales销售Ä", "sales销售Ä"}, {"MY DB-2", "my db-2"},
        {"Sales", "sales"},   {"Sales ", "sales "},         {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tdatabase_rec& rec = GetDatabaseRec(c.name, 5);
        EXPECT_EQ(rec.name, c.name);
        EXPECT_EQ(rec.connection.name(), c.connectionName);
        EXPECT_EQ(FindDatabaseRec(c.name), &rec);
    }
    EXPECT_EQ(DatabaseRecList().size(), std::size(cases));
}

// Two names clash when their lowered connection names are equal. The message carries that lowered
// name.
TEST_F(DatabaseRecTest, NamesDifferingOnlyInCaseClashAndRegisterNothing) {
    struct Case {
        const char* existing;
        const char* clashing;
        const char* message;
    } const cases[] = {
        {"Sales", "SALES", "数据库连接名称重复:sales"},
        {"sales", "Sales", "数据库连接名称重复:sales"},
        {"Db_销售", "DB_销售", "数据库连接名称重复:db_销售"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clashing);
        // Each case starts from a list holding only the existing record.
        FreeDatabaseRecs();
        Tdatabase_rec& existing = GetDatabaseRec(c.existing, 7);
        // Twice: a failed call must not leave a half-built record for the next one to find.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                GetDatabaseRec(c.clashing, 8);
                ADD_FAILURE() << "no exception";
            } catch (const DuplicateConnectionNameError& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
            ASSERT_EQ(DatabaseRecList().size(), 1u);
            EXPECT_EQ(DatabaseRecList()[0].get(), &existing);
            EXPECT_EQ(FindDatabaseRec(c.clashing), nullptr);
        }
        // Asking again for the existing name still returns the same record. The count 9 is
        // ignored.
        EXPECT_EQ(&GetDatabaseRec(c.existing, 9), &existing);
    }
}

TEST_F(DatabaseRecTest, ClashIsARuntimeError) {
    GetDatabaseRec("Sales", 1);
    // The clash error is a std::runtime_error, so callers can catch it as one.
    EXPECT_THROW(GetDatabaseRec("sALES", 1), std::runtime_error);
}

TEST_F(DatabaseRecTest, FreeClosesDatasetsAndDisconnects) {
    TempDatabase db(
        "create table p_object (obj_name varchar(60), data blob sub_type text, "
        "flag integer);"
        "create table t (id integer)");
    const RecordsFreed freed;
    Tdatabase_rec& connected = GetDatabaseRec("Main", 3);
    connectRec(connected, db);
    OpenCatalogDatasets(connected);
    ASSERT_TRUE(connected.dataset(CatalogCategory::Generators).active());
    GetDatabaseRec("Idle", 3);  // never connected
    // Only the Main record is attached. Idle never connected, so it adds no attachment.
    ASSERT_EQ(otherAttachments(db), 1);

    FreeDatabaseRecs();
    EXPECT_TRUE(DatabaseRecList().empty());
    EXPECT_EQ(FindDatabaseRec("Main"), nullptr);
    // Freeing the records disconnects them, so no other attachment is left.
    EXPECT_EQ(otherAttachments(db), 0);

    FreeDatabaseRecs();  // nothing left to free
    EXPECT_TRUE(DatabaseRecList().empty());
    // The list takes new records afterwards, the freed names included.
    Tdatabase_rec& fresh = GetDatabaseRec("Main", 4);
    EXPECT_EQ(fresh.provider(CatalogCategory::Tables).name(), "table_prd_4");
    EXPECT_EQ(DatabaseRecList().size(), 1u);
}

// --- the catalog queries ---

// nullptr: the value must be null. kAnyId: a positive integer the engine chose.
const char* const kAnyId = "<id>";

struct CatalogCase {
    CatalogCategory category;
    std::vector<std::string> columns;
    std::vector<std::vector<const char*>> rows;  // CHAR values compared without trailing blanks
    // Set for queries without a system filter. Rows holding any RDB$ text are then skipped instead
    // of compared.
    bool skipSystemRows = false;
};

// The database is built once for the whole suite and shared by its tests, while the registry is
// still freed after each test by the inherited TearDown.
class CatalogTest : public DatabaseRecTest {
protected:
    static void SetUpTestSuite() {
        db = std::make_unique<TempDatabase>(
            "create table dept (dept_id integer not null, code varchar(10) not null, "
            "  constraint pk_dept primary key (dept_id), constraint uq_dept_code unique (code));"
            "create table emp (emp_id integer not null, dept_id integer, salary numeric(15,2), "
            "  constraint pk_emp primary key (emp_id),"
            "  constraint fk_emp_dept foreign key (dept_id) references dept (dept_id),"
            "  constraint ck_emp_salary check (salary >= 0));"
            "comment on table dept is 'Departments';"
            "create view v_emp as select emp_id, salary from emp;"
            "comment on view v_emp is 'Pay view';"
            "create table p_object (obj_name varchar(60), data blob sub_type text, flag integer);"
            "insert into p_object values ('month_report', 'print 1', 1);"
            "insert into p_object values ('daily_check', null, 0);"
            "create exception e_no_money 'Not enough money';"
            "comment on exception e_no_money is 'raised by payroll';"
            "create sequence g_emp;"
            "comment on sequence g_emp is 'employee ids'");
        fb::Connection& c = db->connection();
        // The procedure and the trigger are created by separate statements on the fixture's
        // connection.
        c.executeDirect(
            "create procedure p_raise (amount integer) returns (total integer) as "
            "begin total = amount * 2; suspend; end");
        c.executeDirect(
            "create trigger emp_bi for emp before insert as "
            "begin if (new.salary is null) then new.salary = 0; end");
        // Declaring needs no library; an engine that forbids UDFs leaves the category empty.
        try {
            c.executeDirect(
                "declare external function f_abs double precision returns double precision "
                "by value entry_point 'IB_UDF_abs' module_name 'ib_udf'");
            // The flag decides whether catalogCases expects F_ABS among the functions.
            udfDeclared = true;
        } catch (const fb::Error&) {
            udfDeclared = false;
        }
    }
    // Drops the shared database after the suite's last test.
    static void TearDownTestSuite() { db.reset(); }

    static inline std::unique_ptr<TempDatabase> db;
    static inline bool udfDeclared = false;
};

std::vector<CatalogCase> catalogCases(bool udfDeclared) {
    using C = CatalogCategory;
    std::vector<std::vector<const char*>> functions;
    // Without the UDF, the Functions category is expected to list no rows.
    if (udfDeclared) functions.push_back({"F_ABS"});
    return {
        {C::Tables,
         {"OBJ_NAME", "REMARK"},
         {{"DEPT", "Departments"}, {"EMP", nullptr}, {"P_OBJECT", nullptr}}},
        {C::Views, {"OBJ_NAME", "REMARK"}, {{"V_EMP", "Pay view"}}},
        {C::Procedures, {"OBJ_NAME"}, {{"P_RAISE"}}},
        {C::Functions, {"OBJ_NAME"}, functions},
        {C::StoredPrograms,
         {"OBJ_NAME", "DATA", "FLAG"},
         {{"daily_check", nullptr, "0"}, {"month_report", "print 1", "1"}}},
        // No system filter in this query: the catalog's own unique constraints follow the
        // user's (RDB$ sorts after these names) and are left out of the comparison.
        {C::Indexes,
         {"OWN_NAME", "OBJ_NAME", "INDEX_TYPE"},
         {{"DEPT", "PK_DEPT", "PRIMARY KEY"},
          {"DEPT", "UQ_DEPT_CODE", "UNIQUE"},
          {"EMP", "PK_EMP", "PRIMARY KEY"}},
         true},
        {C::ForeignKeys, {"OWN_NAME", "OBJ_NAME"}, {{"EMP", "FK_EMP_DEPT"}}},
        {C::Checks, {"OWN_NAME", "OBJ_NAME"}, {{"EMP", "CK_EMP_SALARY"}}},
        {C::Triggers, {"OWN_NAME", "OBJ_NAME"}, {{"EMP", "EMP_BI"}}},
        {C::Exceptions,
         {"OBJ_NAME", "MESSAGE", "DESCRIPTION"},
         {{"E_NO_MONEY", "Not enough money", "raised by payroll"}}},
        {C::Generators,
         {"OBJ_NAME", "GENERATOR_ID", "DESCRIPTION"},
         {{"G_EMP", kAnyId, "employee ids"}}},
    };
}

bool isSystemRow(const dataset::DataSet& ds) {
    for (int f = 0; f < ds.fieldCount(); ++f)
        if (ds.value(f).text().rfind("RDB$", 0) == 0) return true;
    return false;
}

// Walks the dataset from its first row. Skipped rows do not advance row, so expected rows pair up
// with the compared rows only.
void expectRows(dataset::DataSet& ds, const CatalogCase& c) {
    std::size_t row = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (c.skipSystemRows && isSystemRow(ds)) continue;
        SCOPED_TRACE("row " + std::to_string(row));
        // Stops at the first row beyond those expected and names it by its OBJ_NAME.
        ASSERT_LT(row, c.rows.size()) << "unexpected " << ds.value("OBJ_NAME").toText();
        for (int f = 0; f < ds.fieldCount(); ++f) {
            // at(f) throws if an expected row has fewer values than the dataset has fields.
            const char* expected = c.rows[row].at(f);
            const fb::Value& v = ds.value(f);
            if (expected == nullptr) {
                EXPECT_TRUE(v.isNull()) << c.columns[f] << ": " << v.toText();
            } else if (expected == kAnyId) {
                EXPECT_EQ(v.kind(), fb::Value::Kind::Integer) << c.columns[f];
                EXPECT_GT(v.integerDigits(), 0) << c.columns[f];
            } else {
                EXPECT_EQ(trimRight(v.toText()), expected) << c.columns[f];
            }
        }
        ++row;
    }
    // Also catches datasets with fewer rows than expected.
    EXPECT_EQ(row, c.rows.size());
}

TEST_F(CatalogTest, EveryCategoryListsItsObjectsUnderDialect2) {
    Tdatabase_rec& rec = GetDatabaseRec("Catalog", 12);
    connectRec(rec, *db);
    // The dialect comes from the record's SQLDialect parameter of 2.
    ASSERT_EQ(rec.connection.dialect(), 2);
    OpenCatalogDatasets(rec);

    for (const CatalogCase& c : catalogCases(udfDeclared)) {
        SCOPED_TRACE(CatalogProviderPrefix(c.category));
        dataset::DataSet& ds = rec.dataset(c.category);
        ASSERT_TRUE(ds.active());
        std::vector<std::string> columns;
        for (const fb::FieldDef& f : ds.fieldDefs()) columns.push_back(f.name);
        EXPECT_EQ(columns, c.columns);
        // The tree looks the name up without regard to case.
        const auto objName = std::find(c.columns.begin(), c.columns.end(), "OBJ_NAME");
        ASSERT_NE(objName, c.columns.end());
        // The lower-case lookup must find the same position as the upper-case column name.
        EXPECT_EQ(ds.fieldIndex("obj_name"), objName - c.columns.begin());
        expectRows(ds, c);
    }
}

TEST_F(CatalogTest, CatalogNamesKeepTheirCharPadding) {
    Tdatabase_rec& rec = GetDatabaseRec("Catalog", 12);
    connectRec(rec, *db);
    OpenCatalogDataset(rec, CatalogCategory::Indexes);
    dataset::DataSet& ds = rec.dataset(CatalogCategory::Indexes);
    // The value must carry the full padding: "UQ_DEPT_CODE" is 12 characters plus 19 blanks, 31 in
    // all.
    ASSERT_TRUE(ds.locate("OBJ_NAME", fb::Value::text("UQ_DEPT_CODE" + std::string(19, ' '))));
    // Names are CHAR(31); the constraint type CHAR(11).
    EXPECT_EQ(ds.value("OWN_NAME").text(), "DEPT" + std::string(27, ' '));
    // "UNIQUE" is 6 characters plus 5 blanks, filling the CHAR(11).
    EXPECT_EQ(ds.value("INDEX_TYPE").text(), "UNIQUE     ");
    // Texts a user typed come back as stored.
    OpenCatalogDataset(rec, CatalogCategory::StoredPrograms);
    // Ordered by obj_name, so daily_check comes first, and as a varchar it has no padding.
    rec.dataset(CatalogCategory::StoredPrograms).first();
    EXPECT_EQ(rec.dataset(CatalogCategory::StoredPrograms).value("OBJ_NAME").text(), "daily_check");
}

TEST(CatalogReopen, ReadsTheCatalogAfresh) {
    TempDatabase db("create sequence g_emp");
    const RecordsFreed freed;
    Tdatabase_rec& rec = GetDatabaseRec("Catalog", 12);
    connectRec(rec, db);
    OpenCatalogDataset(rec, CatalogCategory::Generators);
    EXPECT_EQ(rec.dataset(CatalogCategory::Generators).recordCount(), 1);

    db.connection().executeDirect("create sequence g_added");
    // Opening again must rerun the query. G_ADDED now sorts before G_EMP.
    OpenCatalogDataset(rec, CatalogCategory::Generators);
    dataset::DataSet& ds = rec.dataset(CatalogCategory::Generators);
    ASSERT_EQ(ds.recordCount(), 2);
    ds.first();
    EXPECT_EQ(trimRight(ds.value("OBJ_NAME").text()), "G_ADDED");

    // A failed read leaves the category closed, not showing the rows of the last one.
    rec.query(CatalogCategory::Generators).setSql("select obj_name from no_such_table");
    EXPECT_THROW(OpenCatalogDataset(rec, CatalogCategory::Generators), fb::Error);
    EXPECT_FALSE(ds.active());
}

TEST(CatalogWithoutStoredPrograms, OnlyThatCategoryFails) {
    TempDatabase db("create table t (id integer primary key)");
    const RecordsFreed freed;
    Tdatabase_rec& rec = GetDatabaseRec("Plain", 0);
    connectRec(rec, db);

    try {
        OpenCatalogDataset(rec, CatalogCategory::StoredPrograms);
        ADD_FAILURE() << "no exception";
    } catch (const fb::Error& e) {
        // -204 is the code this test expects when the p_object table does not exist.
        EXPECT_EQ(e.sqlCode(), -204) << e.what();  // table unknown
    }
    EXPECT_FALSE(rec.dataset(CatalogCategory::StoredPrograms).active());

    // All at once: the categories before the failing one are open, those after it are not.
    EXPECT_THROW(OpenCatalogDatasets(rec), fb::Error);
    for (int i = 0; i < kCatalogCategoryCount; ++i) {
        const auto category = static_cast<CatalogCategory>(i);
        SCOPED_TRACE(CatalogProviderPrefix(category));
        // The enum order decides the outcome: only categories before StoredPrograms are active.
        EXPECT_EQ(rec.dataset(category).active(), category < CatalogCategory::StoredPrograms);
    }
    // The caller may go on category by category.
    OpenCatalogDataset(rec, CatalogCategory::Indexes);
    EXPECT_TRUE(rec.dataset(CatalogCategory::Indexes).active());
}

}  // namespace
