// Preparing, binding and running statements with named parameters.
#include "platform/fb/query.h"

#include <ibase.h>

#include <optional>
#include <string_view>

#include "platform/fb/connection.h"
#include "platform/fb/connection_impl.h"
#include "platform/fb/end_of_command.h"
#include "platform/fb/error.h"
#include "platform/fb/message.h"
#include "platform/fb/sql_params.h"

namespace fb {

using detail::Ref;
using detail::Status;

namespace {

bool isBlank(const char* text) {
    return !text || std::string_view(text).find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

struct Query::Impl final : detail::StatementUser {
    Connection* connection = nullptr;
    std::string sql;
    bool paramCheck = true;
    int dialect = 0;
    PositionalSql positional;
    Params params;
    std::vector<int> markerParam;  // parameter index behind each "?"

    Ref<Firebird::IStatement> statement;
    detail::InputMessage input;
    std::vector<const Value*> inputValues;  // kept so that binding allocates nothing
    Ref<Firebird::IMessageMetadata> output;
    std::vector<FieldDef> fields;
    std::vector<detail::FieldSlot> slots;
    unsigned statementType = 0;
    std::optional<bool> storesOneRow;  // asked on the first counted run

    ~Impl() { setConnection(nullptr); }

    void setConnection(Connection* c) {
        if (c == connection) return;
        releasePrepared();
        if (connection) connection->impl().users.erase(this);
        connection = c;
        if (connection) connection->impl().users.insert(this);
    }

    void releasePrepared() noexcept override {
        output.reset();
        input = detail::InputMessage();
        statement.reset();
        fields.clear();
        slots.clear();
        storesOneRow.reset();
    }

    // A query reads all its rows before it returns: it is idle between its calls.
    void releaseIfIdle() noexcept override { releasePrepared(); }

    void connectionGone() noexcept override {
        releasePrepared();
        connection = nullptr;
    }

    void rescan() {
        releasePrepared();
        positional = paramCheck ? toPositional(sql) : PositionalSql{sql, {}};
        Params rebuilt;
        markerParam.clear();
        for (const std::string& name : positional.names) {
            int index = rebuilt.indexOf(name);
            if (index < 0) {
                Param& p = rebuilt.add(name);
                if (const Param* old = params.find(name)) p = *old, p.name = name;
                index = rebuilt.count() - 1;
            }
            markerParam.push_back(index);
        }
        params = std::move(rebuilt);
    }

    detail::ConnectionImpl& requireConnection() {
        if (!connection) throw Error("Query has no connection");
        return connection->impl();
    }

    void prepare(Firebird::ITransaction* transaction) {
        if (statement) return;
        detail::ConnectionImpl& c = requireConnection();
        Status status;
        const std::string& text = positional.text;
        statement.reset(c.requireAttachment()->prepare(
            status.get(), transaction, static_cast<unsigned>(text.size()), text.c_str(),
            static_cast<unsigned>(dialect ? dialect : c.dialect),
            Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        if (status.failed()) detail::repairEndOfCommandPlace(status, text);
        status.check();
        statementType = statement->getType(status.get());
        Ref<Firebird::IMessageMetadata> declared(statement->getInputMetadata(status.get()));
        output.reset(statement->getOutputMetadata(status.get()));
        status.check();
        input = detail::InputMessage(std::move(declared));
        fields = detail::describeFields(output.get());
        slots = detail::layoutOf(output.get());
        rejectTransactionControl();
    }

    // An insert that reads no rows (VALUES or DEFAULT VALUES: a sub-select, a select as its
    // source, UPDATE OR INSERT and MERGE give it a plan) stores one row or fails, and the engine
    // counts that row as the one it changed, into a table or a view, with triggers or without.
    // Such a statement needs no request for its count after each execution, only one for its
    // plan once.
    bool insertsWithoutSource() {
        if (statementType != isc_info_sql_stmt_insert) return false;
        Status status;
        const char* plan = statement->getPlan(status.get(), false);
        if (status.failed()) return false;  // then it is asked for its count as any other
        return isBlank(plan);
    }

    // The connection owns transactions; a COMMIT or ROLLBACK statement would end them behind
    // its back and leave it holding a released interface.
    void rejectTransactionControl() {
        if (statementType == isc_info_sql_stmt_start_trans ||
            statementType == isc_info_sql_stmt_commit ||
            statementType == isc_info_sql_stmt_rollback) {
            releasePrepared();
            throw Error("Transaction statements are not allowed here: " + sql);
        }
    }

    bool isSelect() const {
        return statementType == isc_info_sql_stmt_select ||
               statementType == isc_info_sql_stmt_select_for_upd;
    }

    void bind(Firebird::ITransaction* transaction) {
        inputValues.clear();
        for (int index : markerParam) inputValues.push_back(&params[index].value);
        input.bind(inputValues, requireConnection().attachment.get(), transaction);
    }

    // Fetches every row of the open cursor; with keepRows off only counts them.
    std::uint64_t fetchAll(Firebird::ITransaction* transaction, detail::InputMessage& in,
                           ResultSet* result) {
        Status status;
        Ref<Firebird::IResultSet> cursor(statement->openCursor(
            status.get(), transaction, in.metadata(), in.data(), output.get(), 0));
        status.check();
        std::vector<unsigned char> buffer(output->getMessageLength(status.get()));
        std::uint64_t count = 0;
        detail::BlobReader blobs(requireConnection().attachment.get(), transaction);
        while (cursor->fetchNext(status.get(), buffer.data()) == Firebird::IStatus::RESULT_OK) {
            if (result)
                result->rows.push_back(detail::decodeRow(fields, slots, buffer.data(), blobs));
            ++count;
        }
        status.check();
        cursor->close(status.get());
        status.check();
        cursor.forget();
        return count;
    }

    std::uint64_t executeOnce(Firebird::ITransaction* transaction, detail::InputMessage& in,
                              ResultSet* result, Changes changes) {
        Status status;
        std::vector<unsigned char> buffer;
        bool hasOutput = !fields.empty();
        if (hasOutput) buffer.resize(output->getMessageLength(status.get()));
        statement->execute(status.get(), transaction, in.metadata(), in.data(),
                           hasOutput ? output.get() : nullptr, hasOutput ? buffer.data() : nullptr);
        status.check();
        if (result && hasOutput) {
            detail::BlobReader blobs(requireConnection().attachment.get(), transaction);
            result->rows.push_back(detail::decodeRow(fields, slots, buffer.data(), blobs));
        }
        if (changes == Changes::Uncounted) return 0;
        if (!storesOneRow) storesOneRow = insertsWithoutSource();
        if (*storesOneRow) return 1;
        std::uint64_t affected = statement->getAffectedRecords(status.get());
        status.check();
        return affected;
    }

    // Firebird commits a read-only transaction without writing the database header, which an
    // ordinary commit does: a program's statements prepare without a disk write each.
    void prepareOnItsOwn() {
        if (statement) return;
        detail::ConnectionImpl& c = requireConnection();
        if (c.explicitTransaction) return prepare(c.explicitTransaction.get());
        Ref<Firebird::ITransaction> transaction = beginReadOnly(c);
        try {
            prepare(transaction.get());
        } catch (...) {
            detail::ConnectionImpl::rollbackQuietly(transaction);
            throw;
        }
        detail::ConnectionImpl::commit(transaction);
    }

    static Ref<Firebird::ITransaction> beginReadOnly(detail::ConnectionImpl& c) {
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                     isc_tpb_rec_version};
        Status status;
        Ref<Firebird::ITransaction> transaction(
            c.requireAttachment()->startTransaction(status.get(), sizeof tpb, tpb));
        status.check();
        return transaction;
    }

    std::uint64_t run(ResultSet* result, Changes changes) {
        return requireConnection().run([&](Firebird::ITransaction* transaction) {
            prepare(transaction);
            bind(transaction);
            if (result) result->fields = fields;
            return isSelect() ? fetchAll(transaction, input, result)
                              : executeOnce(transaction, input, result, changes);
        });
    }
};

Query::Query(Connection* connection, std::string sql) : m_impl(std::make_unique<Impl>()) {
    m_impl->setConnection(connection);
    setSql(std::move(sql));
}

Query::~Query() = default;

Connection* Query::connection() const { return m_impl->connection; }
void Query::setConnection(Connection* connection) { m_impl->setConnection(connection); }

void Query::setSql(std::string sql) {
    m_impl->sql = std::move(sql);
    m_impl->rescan();
}

const std::string& Query::sql() const { return m_impl->sql; }

void Query::setParamCheck(bool on) {
    if (m_impl->paramCheck == on) return;
    m_impl->paramCheck = on;
    m_impl->rescan();
}

void Query::setDialect(int dialect) {
    if (m_impl->dialect == dialect) return;
    m_impl->dialect = dialect;
    m_impl->releasePrepared();
}

Params& Query::params() { return m_impl->params; }
const Params& Query::params() const { return m_impl->params; }

ResultSet Query::open() {
    ResultSet result;
    m_impl->run(&result, Changes::Counted);
    return result;
}

std::uint64_t Query::execute() { return m_impl->run(nullptr, Changes::Counted); }

std::uint64_t Query::run(ResultSet* rows, Changes changes) { return m_impl->run(rows, changes); }

void Query::prepare() { m_impl->prepareOnItsOwn(); }

bool Query::prepared() const { return static_cast<bool>(m_impl->statement); }
bool Query::hasOutput() const { return m_impl->statement && !m_impl->fields.empty(); }
void Query::unprepare() noexcept { m_impl->releasePrepared(); }

}  // namespace fb
