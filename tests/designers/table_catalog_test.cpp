// Loading a table's design from the catalog: column types as DDL writes them, keys named and
// unnamed, every kind of index, foreign keys with actions, checks, triggers and views.
#include "designers/table_catalog.h"

#include <gtest/gtest.h>

#include <span>

#include "designer_fixture.h"

using namespace designer_testing;

namespace {

// Each test gets its own fixture, whose database is named CatalogDb. SetUp calls createItems
// before the test body, so every LoadedDesign call on "ITEMS" sees the same schema.
class TableCatalogTest : public ::testing::Test {
protected:
    DesignerDatabase db{"CatalogDb"};
    void SetUp() override { db.createItems(); }
};

// This is one expected column as the designer loads it into dbc_field. Length and prec are -1
// wherever sizeAt finds a null cell. null holds the "Y"/"N" text, and def is the default text with
// no DEFAULT keyword, empty where the column has none.
struct ColumnCase {
    const char* name;
    const char* type;
    int length;  // -1: none
    int prec;
    const char* null;
    const char* def;
};

// Each type keeps what DDL needs to recreate it without loss.
constexpr ColumnCase kColumns[] = {
    {"ID", "BIGINT", -1, -1, "N", ""},
    {"SMALL_N", "SMALLINT", -1, -1, "Y", "0"},
    {"INT_N", "INTEGER", -1, -1, "Y", ""},
    {"NUM_A", "NUMERIC", 15, 2, "Y", "1.5"},
    {"NUM_B", "DECIMAL", 9, 3, "Y", ""},
    {"NUM_C", "NUMERIC", 4, 1, "Y", ""},
    {"NUM_D", "NUMERIC", 18, 4, "Y", ""},
    {"DBL", "DOUBLE PRECISION", -1, -1, "Y", ""},
    {"FLT", "FLOAT", -1, -1, "Y", ""},
    {"FLAG", "BOOLEAN", -1, -1, "Y", "false"},
    {"D_STAMP", "TIMESTAMP", -1, -1, "Y", "current_timestamp"},
    {"C_FIXED", "CHAR", 5, -1, "N", ""},
    {"V_TEXT", "VARCHAR", 100, -1, "Y", "'x'"},
    {"MEMO", "BLOB SUB_TYPE 1", 80, -1, "Y", ""},
    {"BIN", "BLOB SUB_TYPE 0", 512, -1, "Y", ""},
    {"position", "INTEGER", -1, -1, "Y", ""},
    {"名字", "VARCHAR", 30, -1, "Y", ""},
};

// This reads a length or precision cell and maps null to -1, so a ColumnCase can state that a type
// has no size. For example, BIGINT's null field_length comes back as -1, and NUMERIC(15,2) comes
// back as 15 and 2.
int sizeAt(const dataset::DataSet& d, int row, const char* field) {
    const fb::Value& v = d.valueAt(row, d.requireField(field));
    return v.isNull() ? -1 : WholeNumber(v);
}

// Each case's column as the designer loaded it.
void expectColumns(const TableDesign& design, std::span<const ColumnCase> cases) {
    // Row numbers start at 1; the view test reads rows 1 and 2. An ASSERT_GT failure returns from
    // this helper, so one missing column also skips the cases after it.
    const dataset::DataSet& d = design.dbc_field;
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = design.FindColumn(c.name);
        ASSERT_GT(row, 0);
        EXPECT_EQ(TextAt(d, row, "field_type"), c.type);
        EXPECT_EQ(sizeAt(d, row, "field_length"), c.length);
        EXPECT_EQ(sizeAt(d, row, "field_prec"), c.prec);
        EXPECT_EQ(TextAt(d, row, "field_null"), c.null);
        EXPECT_EQ(TextAt(d, row, "field_default"), c.def);
    }
}

// ITEMS has more columns than kColumns lists. The 17 cases plus TOTAL leave six more, so the count
// of 24 guards against columns being dropped or loaded twice.
TEST_F(TableCatalogTest, ColumnsKeepTheirTrueTypesSizesNullsAndDefaults) {
    auto design = LoadedDesign(db.connection(), "ITEMS");
    const dataset::DataSet& d = design->dbc_field;
    expectColumns(*design, kColumns);
    const int total = design->FindColumn("TOTAL");
    // The expected computed source has no enclosing parentheses, which is the form
    // ComputedWithoutParentheses produces.
    EXPECT_EQ(TextAt(d, total, "computed"), "int_n * 2");
    EXPECT_EQ(TextAt(d, design->FindColumn("V_TEXT"), "field_desc"), "Free text");
    EXPECT_EQ(design->table_remark, "The items");
    EXPECT_EQ(d.recordCount(), 24);
    // append_counter must match the 24 loaded rows.
    EXPECT_EQ(design->append_counter, 24);
    // Loaded rows are the baseline; the key flag comes from the primary key.
    EXPECT_EQ(d.changeCount(), 0);
    // Only ID carries field_key 1, and key_columns holds ID alone.
    EXPECT_EQ(IntAt(d, design->FindColumn("ID"), "field_key"), 1);
    EXPECT_EQ(design->key_columns, std::vector<std::string>{"ID"});
}

// ColumnOrder returns row numbers, which are mapped back to names here. The lower-case quoted
// "position" must come back unchanged in 19th place, and the computed TOTAL comes last.
TEST_F(TableCatalogTest, ColumnsComeInTheirTableOrder) {
    auto design = LoadedDesign(db.connection(), "ITEMS");
    std::vector<std::string> names;
    for (int row : design->ColumnOrder()) names.push_back(TextAt(design->dbc_field, row, "field_name"));
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names.front(), "ID");
    EXPECT_EQ(names[18], "position");
    EXPECT_EQ(names.back(), "TOTAL");
}

// A column on a user's domain shows the domain as its type and only the column's own default
// and NOT NULL; the domain's are the domain's.
TEST(TableCatalogDomains, ColumnsOnADomainShowTheDomainAndTheirOwnAttributes) {
    // This test builds its own database. d_salary carries a default and a check, and d_code
    // carries NOT NULL. The expected cases show that SALARY's "N" comes from the column's own NOT
    // NULL and that CODE stays "Y" despite its domain. BONUS keeps its own default of 5, domain
    // columns show no size, and PLAIN shows the plain-type form for contrast.
    DesignerDatabase db("DomainCatalogDb",
                        "create domain d_salary numeric(10,2) default 0 check (value > 0);"
                        "create domain d_code varchar(5) not null;"
                        "create table emp (id integer not null primary key, "
                        "salary d_salary not null, code d_code, bonus d_salary default 5, "
                        "plain numeric(10,2) default 1 not null)");
    auto design = LoadedDesign(db.connection(), "EMP");
    const ColumnCase cases[] = {
        {"SALARY", "D_SALARY", -1, -1, "N", ""},
        {"CODE", "D_CODE", -1, -1, "Y", ""},
        {"BONUS", "D_SALARY", -1, -1, "Y", "5"},
        {"PLAIN", "NUMERIC", 10, 2, "N", "1"},
    };
    expectColumns(*design, cases);
}

// In the cases below, flag is 1 for the primary key, the unique constraint and IX_ITEMS_VTEXT.
// inactive is 1 only for IX_ITEMS_INACTIVE and sort is 1 only for IX_ITEMS_STAMP. columns is empty
// for the expression index.
struct IndexCase {
    const char* name;
    const char* type;
    int flag;
    int inactive;
    int sort;
    std::vector<std::string> columns;
};

TEST_F(TableCatalogTest, IndexPageListsKeysUnderTheirConstraintNamesAndEveryPlainIndex) {
    auto design = LoadedDesign(db.connection(), "ITEMS");
    // Constraint names are read from the catalog because unnamed keys get generated names. trim
    // drops the padding that rdb$ name columns carry.
    const std::string pk = db.scalar(
        "select trim(rdb$constraint_name) from rdb$relation_constraints "
        "where rdb$relation_name = 'ITEMS' and rdb$constraint_type = 'PRIMARY KEY'");
    const std::string unique = db.scalar(
        "select trim(rdb$constraint_name) from rdb$relation_constraints "
        "where rdb$relation_name = 'ITEMS' and rdb$constraint_type = 'UNIQUE'");
    const IndexCase cases[] = {
        {pk.c_str(), "PRIMARY KEY", 1, 0, 0, {"ID"}},
        {unique.c_str(), "UNIQUE", 1, 0, 0, {"C_FIXED"}},
        {"IX_ITEMS_COMPOUND", "", 0, 0, 0, {"SMALL_N", "BIG_N", "NUM_A"}},
        {"IX_ITEMS_EXPR", "", 0, 0, 0, {}},
        {"IX_ITEMS_INACTIVE", "", 0, 1, 0, {"INT_N"}},
        {"IX_ITEMS_STAMP", "", 0, 0, 1, {"D_STAMP", "ID"}},
        {"IX_ITEMS_VTEXT", "", 1, 0, 0, {"V_TEXT"}},
    };
    std::vector<std::string> expectedNames;
    for (const IndexCase& c : cases) expectedNames.push_back(c.name);
    // Names must return exactly the order of the cases, constraint-backed indexes first, and no
    // other index.
    EXPECT_EQ(design->Names(DesignKind::Index), expectedNames);
    const dataset::DataSet& m = design->dbc_index_m;
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is keyed by constraint name, not index name, so the lookup by pk and unique
        // must succeed.
        const int row = design->FindObject(DesignKind::Index, c.name);
        ASSERT_GT(row, 0);
        EXPECT_EQ(TextAt(m, row, "type"), c.type);
        EXPECT_EQ(IntAt(m, row, "flag"), c.flag);
        EXPECT_EQ(IntAt(m, row, "inactive"), c.inactive);
        EXPECT_EQ(IntAt(m, row, "sort"), c.sort);
        EXPECT_EQ(design->IndexColumns(c.name), c.columns);
    }
    EXPECT_EQ(pk.rfind("INTEG_", 0), 0u);  // unnamed: the index is RDB$PRIMARYn
    EXPECT_EQ(TextAt(m, design->FindObject(DesignKind::Index, "IX_ITEMS_EXPR"), "expression"),
              "(upper(v_text))");
    // Both index datasets must hold no pending changes after a load.
    EXPECT_EQ(m.changeCount() + design->dbc_index.changeCount(), 0);
}

TEST_F(TableCatalogTest, ForeignKeysReadTheirColumnsFromTheReferencedKeys) {
    auto design = LoadedDesign(db.connection(), "ITEMS");
    // ITEMS has one named and one unnamed foreign key; the unnamed one is expected last in Names.
    ASSERT_EQ(design->Names(DesignKind::ForeignKey).size(), 2u);
    const int named = design->FindObject(DesignKind::ForeignKey, "FK_ITEMS_PARENT");
    const dataset::DataSet& m = design->dbc_foreign_m;
    EXPECT_EQ(TextAt(m, named, "KEY_TABLE"), "PARENT");
    EXPECT_EQ(TextAt(m, named, "DELETE_RULE"), "CASCADE");
    EXPECT_EQ(TextAt(m, named, "UPDATE_RULE"), "SET NULL");
    // Pairs are local column then referenced column, read from the referenced key's columns.
    EXPECT_EQ(design->ForeignKeyColumns("FK_ITEMS_PARENT"),
              (std::vector<std::pair<std::string, std::string>>{{"PARENT_ID", "ID"}}));
    const std::string unnamed = design->Names(DesignKind::ForeignKey).back();
    EXPECT_EQ(unnamed.rfind("INTEG_", 0), 0u);
    const int row = design->FindObject(DesignKind::ForeignKey, unnamed);
    // The mixed-case, space-containing names "Kinds" and "Kind Id" must come back exactly as
    // written.
    EXPECT_EQ(TextAt(m, row, "KEY_TABLE"), "Kinds");
    EXPECT_EQ(design->ForeignKeyColumns(unnamed),
              (std::vector<std::pair<std::string, std::string>>{{"KIND_ID", "Kind Id"}}));
}

// A page whose catalog read breaks off anywhere, at its first query or between the reads of
// two keys' columns, stays unloaded and unchanged; the next load reads it whole, and nothing
// loaded counts as a change that a run would script as a new object.
TEST_F(TableCatalogTest, APageWhoseReadBreaksOffStaysUnloadedAndLoadsWholeNextTime) {
    // For each page, after is the number of reads allowed before the breaker fails the next one.
    // after grows until a load completes unbroken, which ends the loop; 60 bounds the loop if the
    // page never finishes.
    db.createTransactionBreaker();
    struct Page {
        const char* name;
        void (*load)(TableDesign&, fb::Connection&);
        // This is a pointer to the page's loaded flag, read through design.*page.loaded.
        bool TableDesign::*loaded;
        DesignKind kind;
        std::size_t objects;
        int reads;  // a page read in several queries can break between them
    };
    // The object counts match those checked elsewhere: 7 indexes, 2 foreign keys and 2 checks.
    const Page pages[] = {
        {"indexes", LoadIndexes, &TableDesign::index_loaded, DesignKind::Index, 7, 8},
        {"foreign keys", LoadForeignKeys, &TableDesign::fk_loaded, DesignKind::ForeignKey, 2, 5},
        {"checks", LoadChecks, &TableDesign::check_loaded, DesignKind::Check, 2, 1},
    };
    for (const Page& page : pages) {
        int breaks = 0;
        for (int after = 0;; ++after) {
            SCOPED_TRACE(std::string(page.name) + " broken after " + std::to_string(after));
            ASSERT_LT(after, 60);
            TableDesign design;
            design.table_name = "ITEMS";
            // Columns are loaded before the breaker is armed, so only the page's own reads can
            // break.
            LoadTableColumns(design, db.connection());
            // breakTransaction is called with the current count of reads to allow before breaking.
            db.breakTransaction(after);
            bool broken = false;
            try {
                page.load(design, db.connection());
            } catch (const fb::Error& e) {
                broken = true;
                EXPECT_NE(std::string(e.what()).find("catalog read broken off"), std::string::npos);
                EXPECT_FALSE(design.*page.loaded);
                EXPECT_EQ(design.Masters(page.kind).recordCount(), 0);
                // A broken load must leave neither master nor detail rows behind, or the retry
                // below would find duplicates.
                EXPECT_EQ(design.dbc_index.recordCount() + design.dbc_foreign.recordCount(), 0);
                // The retry runs on the same design object, which shows that a failed load leaves
                // it fit for another attempt.
                page.load(design, db.connection());
            }
            EXPECT_TRUE(design.*page.loaded);
            EXPECT_EQ(design.Names(page.kind).size(), page.objects);
            EXPECT_FALSE(design.HasChanges());
            // If loaded rows counted as changes, BuildScript would script them as new objects; an
            // empty script shows it does not.
            EXPECT_EQ(BuildScript(design), "");
            // The first unbroken run ends this page's loop; breaking must be switched off before
            // the next page starts.
            if (!broken) {
                db.stopBreaking();
                break;
            }
            ++breaks;
        }
        // Every read of the page was broken off once, not only its first.
        EXPECT_GE(breaks, page.reads) << page.name;
    }
}

// The check's sql keeps its check keyword. Triggers are listed as TG_ITEMS_AU before TG_ITEMS_BI.
TEST_F(TableCatalogTest, ChecksAndTriggersKeepTheirSources) {
    auto design = LoadedDesign(db.connection(), "ITEMS");
    const int check = design->FindObject(DesignKind::Check, "CK_ITEMS_SMALL");
    EXPECT_EQ(TextAt(design->dbc_check, check, "sql"), "check (small_n >= 0)");
    EXPECT_EQ(design->Names(DesignKind::Check).size(), 2u);
    EXPECT_EQ(design->Names(DesignKind::Trigger),
              (std::vector<std::string>{"TG_ITEMS_AU", "TG_ITEMS_BI"}));
    const dataset::DataSet& t = design->dbc_trigger;
    const int bi = design->FindObject(DesignKind::Trigger, "TG_ITEMS_BI");
    // The field name "postion" is used as it stands in the dataset.
    EXPECT_EQ(IntAt(t, bi, "postion"), 3);
    EXPECT_EQ(IntAt(t, bi, "event"), 1);
    EXPECT_EQ(IntAt(t, bi, "inactive"), 0);
    const int au = design->FindObject(DesignKind::Trigger, "TG_ITEMS_AU");
    // The after-update trigger's event code and inactive flag are both compared, so a wrong code
    // or a lost inactive state fails.
    EXPECT_EQ(IntAt(t, au, "event"), 28);
    EXPECT_EQ(IntAt(t, au, "inactive"), 1);
}

TEST_F(TableCatalogTest, ViewColumnsShowTheirBaseColumnsAndAliases) {
    // The view renames id and v_text through its column list.
    db.run("create view v_items (item_id, label) as select id, v_text from items");
    auto design = LoadedDesign(db.connection(), "V_ITEMS", DesignKind::View);
    const dataset::DataSet& d = design->dbc_field;
    ASSERT_EQ(d.recordCount(), 2);
    // field_name holds the base column and field_alia holds the view's own column name.
    EXPECT_EQ(TextAt(d, 1, "field_name"), "ID");
    EXPECT_EQ(TextAt(d, 1, "field_alia"), "ITEM_ID");
    EXPECT_EQ(TextAt(d, 2, "field_type"), "VARCHAR");
}

TEST_F(TableCatalogTest, DatabaseTriggersLoadWithoutATable) {
    // This is a database-level trigger on connect, tied to no table.
    db.run("create trigger tg_connect active on connect position 0 as begin end");
    TableDesign design;
    // No table_name is set; design_kind alone steers LoadDesign to database triggers.
    design.design_kind = DesignKind::Trigger;
    LoadDesign(design, db.connection());
    EXPECT_EQ(design.Names(DesignKind::Trigger), std::vector<std::string>{"TG_CONNECT"});
    EXPECT_EQ(IntAt(design.dbc_trigger, 1, "event"), 8192);
}

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(TableCatalogText, DefaultsLoseTheirKeywordInAnyLetterCase) {
    // Only the keyword DEFAULT and the whitespace after it are removed, whatever its letter case
    // and even when a tab follows. DEFAULTS has no whitespace after the keyword, so it stays
    // whole, and text without the keyword passes through unchanged.
    const TextCase cases[] = {
        {"DEFAULT 0", "0"},   {"default 'x'", "'x'"}, {"Default\tnull", "null"},
        {"DEFAULTS", "DEFAULTS"}, {"0", "0"},        {"", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(DefaultWithoutKeyword(c.input), c.expected);
    }
}

TEST(TableCatalogText, ComputedExpressionsLoseOnlyTheirEnclosingParentheses) {
    // Parentheses are dropped only when one pair spans the whole text. In "(a) + (b)" the first
    // ")" closes early, so the text is kept. "((a))" loses one layer only. The ")" inside quotes
    // in "(a || ')')" is not counted.
    const TextCase cases[] = {
        {"(a * 2)", "a * 2"},
        {"(a) + (b)", "(a) + (b)"},
        {"((a))", "(a)"},
        {"(a || ')')", "a || ')'"},
        {"a", "a"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(ComputedWithoutParentheses(c.input), c.expected);
    }
}

TEST(TableCatalogText, TypeTextsSplitIntoTypeLengthAndPrecision) {
    // SplitTypeText takes length and precision from the parenthesised numbers and uses -1 for any
    // that are missing.
    struct Case {
        const char* text;
        const char* type;
        int length, prec;
    } cases[] = {
        {"NUMERIC(15,2)", "NUMERIC", 15, 2},
        {"VARCHAR(20)", "VARCHAR", 20, -1},
        {"DOUBLE PRECISION", "DOUBLE PRECISION", -1, -1},
        {"BLOB SUB_TYPE 1", "BLOB SUB_TYPE 1", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ColumnType t = SplitTypeText(c.text);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.length, c.length);
        EXPECT_EQ(t.prec, c.prec);
    }
}

}  // namespace
