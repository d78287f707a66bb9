// Test fixture of the table designer: databases holding a table with every column type, named
// and unnamed keys, indexes of every kind, foreign keys with actions, checks and triggers; a
// registered record over each so scripts run through the script runner as "执行" runs them.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "designers/table_catalog.h"
#include "designers/table_design.h"
#include "designers/table_script.h"
#include "foundation/database_rec.h"
#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"
#include "workbench/script_runner.h"

namespace designer_testing {

// The tables ITEMS refers to.
inline constexpr const char* kParentTables =
    "create table parent (id integer not null primary key, code varchar(10) not null, "
    "constraint uq_parent_code unique (code));"
    "create table \"Kinds\" (\"Kind Id\" integer not null, \"名称\" varchar(20), "
    "constraint \"pk kinds\" primary key (\"Kind Id\"));";

inline constexpr const char* kItemsTable =
    "create table items ("
    "  id bigint not null, small_n smallint default 0, int_n integer, big_n bigint,"
    "  num_a numeric(15,2) default 1.5, num_b decimal(9,3), num_c numeric(4,1),"
    "  num_d numeric(18,4), dbl double precision, flt float, flag boolean default false,"
    "  d_date date, d_time time, d_stamp timestamp default current_timestamp,"
    "  c_fixed char(5) not null, v_text varchar(100) default 'x', memo blob sub_type 1,"
    "  bin blob sub_type 0 segment size 512, \"position\" integer, \"lower col\" varchar(10),"
    "  \"名字\" varchar(30), parent_id integer, kind_id integer,"
    "  total computed by (int_n * 2),"
    "  primary key (id), unique (c_fixed));"
    "comment on table items is 'The items';"
    "comment on column items.v_text is 'Free text';"
    "create unique index ix_items_vtext on items (v_text);"
    "create descending index ix_items_stamp on items (d_stamp, id);"
    "create index ix_items_inactive on items (int_n);"
    "alter index ix_items_inactive inactive;"
    "create index ix_items_compound on items (small_n, big_n, num_a);"
    "create index ix_items_expr on items computed by (upper(v_text));"
    "alter table items add constraint fk_items_parent foreign key (parent_id) "
    "references parent (id) on delete cascade on update set null;"
    "alter table items add foreign key (kind_id) references \"Kinds\" (\"Kind Id\");"
    "alter table items add constraint ck_items_small check (small_n >= 0);"
    "alter table items add check (int_n <> 13);";

// Triggers hold ";" in their bodies: each runs as one statement.
inline const std::vector<std::string> kItemsTriggers = {
    "create trigger tg_items_bi for items active before insert position 3 as "
    "begin if (new.small_n is null) then new.small_n = 1; end",
    "create trigger tg_items_au for items inactive after update or delete position 0 as "
    "begin end"};

// A database trigger that breaks off a transaction when asked to (breakTransaction below), so
// that a catalog read fails the way it does when the server refuses it.
inline constexpr const char* kTransactionBreaker =
    "create trigger tg_break_transaction on transaction start as "
    "declare n integer; declare r integer; "
    "begin "
    "  n = cast(rdb$get_context('USER_SESSION', 'BREAK_IN') as integer); "
    "  if (n is null) then exit; "
    "  if (n > 0) then r = rdb$set_context('USER_SESSION', 'BREAK_IN', n - 1); "
    "  else begin "
    "    r = rdb$set_context('USER_SESSION', 'BREAK_IN', null); "
    "    exception e_broken_off; "
    "  end "
    "end";

// A database (dialect 3 unless told) with a record registered over it, connected as the
// workbench connects (statements in dialect 2 unless they ask for the database's own, as the
// designers' do); `name` must differ between records alive at the same time.
class DesignerDatabase {
public:
    explicit DesignerDatabase(const std::string& name, std::string_view ddl = {}, int dialect = 3)
        : m_db(ddl, testing_support::TempDatabase::Location::Embedded, dialect),
          m_rec(&GetDatabaseRec(name, 0)) {
        m_rec->connection.setParam("Database", m_db.database());
        m_rec->connection.setParam("User_Name", m_db.user());
        m_rec->connection.setParam("Password", m_db.password());
        m_rec->connection.connect();
    }
    // The record goes before the database file is dropped.
    ~DesignerDatabase() {
        std::erase_if(DatabaseRecList(), [this](const auto& rec) { return rec.get() == m_rec; });
    }

    Tdatabase_rec& rec() { return *m_rec; }
    fb::Connection& connection() { return m_rec->connection; }
    void run(const std::string& statement) {
        connection().executeDirect(statement, connection().databaseDialect());
    }
    void runScript(std::string_view ddl) {
        std::size_t start = 0;
        while (start < ddl.size()) {
            std::size_t end = ddl.find(';', start);
            if (end == std::string_view::npos) end = ddl.size();
            const std::string statement(ddl.substr(start, end - start));
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos) run(statement);
            start = end + 1;
        }
    }
    void createTransactionBreaker() {
        run("create exception e_broken_off 'catalog read broken off'");
        run(kTransactionBreaker);
    }
    // The transaction after the next `after` ones of this connection fails to start.
    void breakTransaction(int after) {
        run("execute block as declare r integer; begin r = rdb$set_context('USER_SESSION', "
            "'BREAK_IN', " + std::to_string(after) + "); end");
    }
    // Ends a break not yet due; a break due now ends it as well.
    void stopBreaking() {
        try {
            run("execute block as declare r integer; begin r = rdb$set_context('USER_SESSION', "
                "'BREAK_IN', null); end");
        } catch (const fb::Error&) {
        }
    }
    void createItems() {
        runScript(kParentTables);
        runScript(kItemsTable);
        for (const std::string& trigger : kItemsTriggers) run(trigger);
    }

    std::string scalar(const std::string& sql) {
        fb::Query query(&connection(), sql);
        query.setDialect(connection().databaseDialect());
        const fb::ResultSet rows = query.open();
        return rows.rows.empty() ? std::string("<none>") : rows.rows.front().at(0).toText();
    }

    // The designer's run: the script in one transaction through the script runner.
    bool execute(const std::string& script, std::string& memo) {
        return RunScript(m_rec, ScriptSource{QString::fromStdString(script).toStdU16String()},
                         nullptr, memo, ScriptCommit::Single);
    }

private:
    testing_support::TempDatabase m_db;
    Tdatabase_rec* m_rec;
};

inline std::unique_ptr<TableDesign> LoadedDesign(fb::Connection& connection,
                                                 const std::string& table,
                                                 DesignKind kind = DesignKind::Table,
                                                 bool scriptOnly = false) {
    auto design = std::make_unique<TableDesign>();
    design->design_kind = kind;
    design->table_name = table;
    design->script_only = scriptOnly;
    design->dialect = connection.databaseDialect();
    LoadDesign(*design, connection);
    if (!scriptOnly && kind == DesignKind::Table) {
        LoadForeignKeys(*design, connection);
        LoadChecks(*design, connection);
        LoadTriggers(*design, connection);
    }
    return design;
}

// Sets a field of the named column as the grid does.
inline void SetColumnField(TableDesign& d, const char* column, const char* field,
                           const fb::Value& value) {
    const int row = d.FindColumn(column);
    ASSERT_GT(row, 0) << column;
    d.SetColumnValue(row, field, value);
}

// The script that recreates the table as the catalog holds it now: two tables with equal
// scripts have the same columns, types, defaults, keys, indexes, checks and triggers.
inline std::string WholeScript(fb::Connection& connection, const std::string& table) {
    return BuildScript(*LoadedDesign(connection, table, DesignKind::Table, true));
}

}  // namespace designer_testing
