// Dataset: writing the change log to the database with bound INSERT, UPDATE and DELETE.
#include "platform/dataset/data_set.h"
#include "platform/dataset/error.h"
#include "platform/dataset/row_record.h"
#include "platform/dataset/statement_cache.h"
#include "platform/fb/connection.h"
#include "platform/fb/error.h"
#include "platform/fb/identifier.h"
#include "platform/fb/query.h"

namespace dataset {

namespace {

constexpr const char* kRowNotFound = "Record not found or changed by another user";

// What the database answers for a text it cannot read as the column's type.
constexpr const char* kConversionState = "22018";

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
    return text;
}

std::string applyErrorText(ApplyError::Change change, const std::vector<std::string>& key,
                           const std::vector<std::string>& columns, const std::string& cause) {
    const char* kind = change == ApplyError::Change::Insert   ? "新增"
                       : change == ApplyError::Change::Update ? "修改"
                                                              : "删除";
    std::string text = std::string("保存失败,") + kind + "记录(" + joined(key) + ")";
    if (!columns.empty()) text += ",字段(" + joined(columns) + ")";
    return text + ":\n" + cause;
}

bool textType(fb::DataType type) {
    return type == fb::DataType::String || type == fb::DataType::FixedChar ||
           type == fb::DataType::Memo || type == fb::DataType::Blob;
}

std::string manyRowsText(std::uint64_t rows) {
    return "表中有 " + std::to_string(rows) + " 行相同的记录,无法只修改其中一行;所有更改均未保存";
}

using Column = ApplyTarget::Column;

class Resolver {
public:
    Resolver(fb::Connection& connection, const ApplyTarget& target, StatementCache& cache,
             const std::vector<fb::FieldDef>& fields, RefusedRow refusedRow,
             const DataSet::ValueCheck& valueCheck)
        : m_connection(connection),
          m_cache(cache),
          m_dialect(target.dialect),
          m_columns(target.columns),
          m_mode(target.mode),
          m_fields(fields),
          m_refusedRow(refusedRow),
          m_valueCheck(valueCheck) {
        m_table = fb::quoteIdentifier(target.table, m_dialect);
    }

    void apply(const DeltaRow& row) {
        checkValues(row);
        if (m_refusedRow == RefusedRow::AsRaised) return applyRow(row);
        try {
            applyRow(row);
        } catch (const fb::Error& e) {
            throw refused(row, e.what(), e.sqlState() == kConversionState);
        } catch (const ApplyError&) {
            throw;
        } catch (const Error& e) {
            throw refused(row, e.what(), false);
        }
    }

private:
    void applyRow(const DeltaRow& row) {
        switch (row.status) {
            case UpdateStatus::usInserted: return insert(row);
            case UpdateStatus::usModified: return update(row);
            case UpdateStatus::usDeleted: return remove(row);
            default: return;
        }
    }

    // A value the check refuses stops the row before any statement of it runs.
    void checkValues(const DeltaRow& row) const {
        if (!m_valueCheck || row.status == UpdateStatus::usDeleted) return;
        for (const Column& c : m_columns) {
            const std::optional<fb::Value>& now = row.newValues[c.field];
            if (!c.flags.inUpdate || !now) continue;
            const std::string cause = m_valueCheck(m_fields[c.field], *now);
            if (cause.empty()) continue;
            if (m_refusedRow == RefusedRow::AsRaised) throw Error(cause);
            throw ApplyError(changeOf(row), keyOf(row), {c.sqlName}, cause);
        }
    }

    static ApplyError::Change changeOf(const DeltaRow& row) {
        return row.status == UpdateStatus::usInserted  ? ApplyError::Change::Insert
               : row.status == UpdateStatus::usDeleted ? ApplyError::Change::Delete
                                                       : ApplyError::Change::Update;
    }

    // The key as the row is found by (an inserted row: as it was typed).
    std::vector<std::string> keyOf(const DeltaRow& row) const {
        const bool inserted = row.status == UpdateStatus::usInserted;
        std::vector<std::string> key;
        for (const Column& c : m_columns) {
            if (!inWhere(c, row)) continue;
            const std::optional<fb::Value>& now = row.newValues[c.field];
            const fb::Value* v = inserted ? (now ? &*now : nullptr) : &row.oldValues[c.field];
            key.push_back(c.sqlName + "=" + (v && !v->isNull() ? v->toText() : "NULL"));
        }
        return key;
    }

    // The row's key; the columns written, and of a text the database could not convert, only
    // those that went to it as text.
    ApplyError refused(const DeltaRow& row, const std::string& cause, bool conversion) const {
        std::vector<std::string> written, convertedByDatabase;
        for (const Column& c : m_columns) {
            const std::optional<fb::Value>& now = row.newValues[c.field];
            if (row.status == UpdateStatus::usDeleted || !c.flags.inUpdate || !now) continue;
            written.push_back(c.sqlName);
            if (now->kind() == fb::Value::Kind::Text && !textType(m_fields[c.field].type))
                convertedByDatabase.push_back(c.sqlName);
        }
        if (conversion && !convertedByDatabase.empty()) written = convertedByDatabase;
        return ApplyError(changeOf(row), keyOf(row), std::move(written), cause);
    }

    struct Statement {
        std::string sql;
        std::vector<fb::Value> values;  // bound to :p0, :p1, ... in order
        std::string bind(const fb::Value& v) {
            values.push_back(v);
            return ":p" + std::to_string(values.size() - 1);
        }
    };

    std::string name(const Column& c) const { return fb::quoteIdentifier(c.sqlName, m_dialect); }

    void insert(const DeltaRow& row) {
        Statement s;
        std::string names, markers;
        for (const Column& c : m_columns) {
            if (!c.flags.inUpdate || !row.newValues[c.field]) continue;
            names += (names.empty() ? "" : ", ") + name(c);
            markers += (markers.empty() ? "" : ", ") + s.bind(*row.newValues[c.field]);
        }
        s.sql = names.empty() ? "insert into " + m_table + " default values"
                              : "insert into " + m_table + " (" + names + ") values (" +
                                    markers + ")";
        run(s);
    }

    void update(const DeltaRow& row) {
        Statement s;
        std::string sets;
        for (const Column& c : m_columns) {
            if (!c.flags.inUpdate || !row.newValues[c.field]) continue;
            sets += (sets.empty() ? "" : ", ") + name(c) + " = " + s.bind(*row.newValues[c.field]);
        }
        if (sets.empty()) return;  // edited back to the baseline
        s.sql = "update " + m_table + " set " + sets + where(row, s);
        run(s);
    }

    void remove(const DeltaRow& row) {
        Statement s;
        s.sql = "delete from " + m_table + where(row, s);
        run(s);
    }

    bool inWhere(const Column& c, const DeltaRow& row) const {
        if (c.flags.inKey) return true;
        switch (m_mode) {
            case UpdateMode::WhereAll: return c.flags.inWhere;
            case UpdateMode::WhereChanged: return c.flags.inWhere && row.newValues[c.field];
            case UpdateMode::WhereKeyOnly: return false;
        }
        return false;
    }

    std::string where(const DeltaRow& row, Statement& s) const {
        std::string clause;
        for (const Column& c : m_columns) {
            if (!inWhere(c, row)) continue;
            const fb::Value& old = row.oldValues[c.field];
            clause += (clause.empty() ? " where " : " and ") + name(c) +
                      (old.isNull() ? " is null" : " = " + s.bind(old));
        }
        if (clause.empty()) throw Error("Unable to find record. No key specified");
        return clause;
    }

    // Each statement must touch exactly one row: none means someone else changed or deleted
    // it since it was read, more means the WHERE columns do not identify it (a table without
    // a key holding equal rows); the caller's rollback then undoes the statement.
    void run(const Statement& s) {
        fb::Query& query = m_cache.get(m_connection, s.sql);
        for (std::size_t i = 0; i < s.values.size(); ++i) query.params()[static_cast<int>(i)].setValue(s.values[i]);
        const std::uint64_t touched = query.execute();
        if (touched == 0) throw Error(kRowNotFound);
        if (touched > 1) throw Error(manyRowsText(touched));
    }

    fb::Connection& m_connection;
    StatementCache& m_cache;
    int m_dialect;
    std::string m_table;
    const std::vector<Column>& m_columns;
    UpdateMode m_mode;
    const std::vector<fb::FieldDef>& m_fields;
    RefusedRow m_refusedRow;
    const DataSet::ValueCheck& m_valueCheck;
};

}  // namespace

ApplyError::ApplyError(Change change, std::vector<std::string> key,
                       std::vector<std::string> columns, std::string cause)
    : Error(applyErrorText(change, key, columns, cause)), m_change(change), m_key(std::move(key)),
      m_columns(std::move(columns)), m_cause(std::move(cause)) {}

// Columns of the update table take part; expressions and joined tables' columns do not.
// Data made in memory has no table of origin: then every column takes part by its name.
ApplyTarget DataSet::applyTarget(const fb::Connection& connection, int dialect) const {
    ApplyTarget target;
    target.table = m_updateTable;
    bool anyOrigin = false;
    for (const fb::FieldDef& f : m_fields) {
        anyOrigin = anyOrigin || !f.relation.empty();
        if (target.table.empty()) target.table = f.relation;
    }
    if (target.table.empty()) throw Error("Unable to resolve updates: no table to update");
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const fb::FieldDef& f = m_fields[i];
        if (anyOrigin && !fb::sameNameNoCase(f.relation, target.table)) continue;
        target.columns.push_back(
            {static_cast<int>(i), f.field.empty() ? f.name : f.field, m_flags[i]});
    }
    target.mode = m_updateMode;
    target.dialect = dialect ? dialect : connection.dialect();
    return target;
}

// The statements of the last apply serve this one when it goes to the same connection with the
// same target; another connection or target, closing or reading the rows again, and a failed
// apply drop them. The connection itself keeps them off dead handles: a disconnect releases
// their statements (they prepare again on their next use) and a destroyed connection leaves
// them naming none, which serves() sees.
StatementCache& DataSet::applyStatements(const fb::Connection& connection,
                                         const ApplyTarget& target) {
    if (!m_applyStatements || !m_applyStatements->serves(connection, target))
        m_applyStatements = std::make_unique<StatementCache>(target);
    return *m_applyStatements;
}

void DataSet::applyUpdates(fb::Connection& connection, int dialect, RefusedRow refusedRow) {
    requireActive();
    checkBrowseMode();
    std::vector<DeltaRow> rows = delta();
    if (rows.empty()) return;

    const ApplyTarget target = applyTarget(connection, dialect);
    Resolver resolver(connection, target, applyStatements(connection, target), m_fields, refusedRow,
                      m_valueCheck);
    bool ownTransaction = !connection.inTransaction();
    if (ownTransaction) connection.startTransaction();
    try {
        for (const DeltaRow& row : rows) resolver.apply(row);
        if (ownTransaction) connection.commit();
    } catch (...) {
        if (ownTransaction) {
            try {
                connection.rollback();
            } catch (...) {
            }
        }
        // As an apply always did: the next one prepares afresh, whatever state this one left.
        m_applyStatements.reset();
        throw;
    }
    mergeChangeLog();
}

}  // namespace dataset
