// Attaching, detaching and the explicit transaction of a named connection.
#include "platform/fb/connection.h"

#include <ibase.h>

#include <stdexcept>

#include "platform/fb/connection_impl.h"
#include "platform/fb/error.h"
#include "platform/fb/field_def.h"
#include "platform/fb/query.h"

namespace fb {

namespace detail {

namespace {

struct XpbDisposer {
    void operator()(Firebird::IXpbBuilder* b) const { b->dispose(); }
};
using Xpb = std::unique_ptr<Firebird::IXpbBuilder, XpbDisposer>;

Xpb makeDpb(Status& status, const std::string& user, const std::string& password) {
    Xpb dpb(util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
    status.check();
    if (!user.empty()) dpb->insertString(status.get(), isc_dpb_user_name, user.c_str());
    if (!password.empty()) dpb->insertString(status.get(), isc_dpb_password, password.c_str());
    dpb->insertString(status.get(), isc_dpb_lc_ctype, "UTF8");
    status.check();
    return dpb;
}

Ref<Firebird::IProvider> dispatcher() { return Ref<Firebird::IProvider>(master()->getDispatcher()); }

// The dialect the database was created in, from the attachment's database information: no
// statement and no transaction are needed for it.
int readDatabaseDialect(Firebird::IAttachment* attachment) {
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char buffer[16] = {};
    Status status;
    attachment->getInfo(status.get(), sizeof items, items, sizeof buffer, buffer);
    status.check();
    if (buffer[0] != isc_info_db_sql_dialect) return 0;
    const auto* bytes = reinterpret_cast<const ISC_SCHAR*>(buffer);
    const short length = static_cast<short>(isc_vax_integer(bytes + 1, 2));
    if (length <= 0 || length > 4) return 0;
    return static_cast<int>(isc_vax_integer(bytes + 3, length));
}

}  // namespace

Firebird::IAttachment* ConnectionImpl::requireAttachment() {
    if (!attachment) throw Error("Connection '" + name + "' is not connected");
    return attachment.get();
}

Ref<Firebird::ITransaction> ConnectionImpl::beginTransaction() {
    const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                 isc_tpb_rec_version,
                                 static_cast<unsigned char>(waitOnLocks ? isc_tpb_wait
                                                                        : isc_tpb_nowait)};
    Status status;
    Ref<Firebird::ITransaction> transaction(
        requireAttachment()->startTransaction(status.get(), sizeof tpb, tpb));
    status.check();
    return transaction;
}

void ConnectionImpl::commit(Ref<Firebird::ITransaction>& transaction) {
    Status status;
    transaction->commit(status.get());
    status.check();
    transaction.forget();  // a successful commit released the interface
}

void ConnectionImpl::rollbackQuietly(Ref<Firebird::ITransaction>& transaction) noexcept {
    if (!transaction) return;
    try {
        Status status;
        transaction->rollback(status.get());
        if (!status.failed()) transaction.forget();
    } catch (...) {
    }
    transaction.reset();
}

}  // namespace detail

namespace {

using ParamList = std::vector<std::pair<std::string, std::string>>;

ParamList::iterator findParam(ParamList& list, const std::string& name) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (sameNameNoCase(it->first, name)) return it;
    return list.end();
}

int intParam(const std::string& text, int fallback) {
    try {
        return text.empty() ? fallback : std::stoi(text);
    } catch (const std::invalid_argument&) {  // what stoi throws for a text that is no number
        return fallback;
    } catch (const std::out_of_range&) {
        return fallback;
    }
}

}  // namespace

Connection::Connection(std::string name) : m_impl(std::make_unique<detail::ConnectionImpl>()) {
    m_impl->name = std::move(name);
}

Connection::~Connection() {
    disconnect();
    for (detail::StatementUser* user : m_impl->users) user->connectionGone();
}

const std::string& Connection::name() const { return m_impl->name; }
void Connection::setName(std::string name) { m_impl->name = std::move(name); }

void Connection::setParam(const std::string& name, const std::string& value) {
    auto it = findParam(m_impl->params, name);
    if (value.empty()) {
        if (it != m_impl->params.end()) m_impl->params.erase(it);
    } else if (it != m_impl->params.end()) {
        it->second = value;
    } else {
        m_impl->params.emplace_back(name, value);
    }
}

std::string Connection::param(const std::string& name) const {
    auto it = findParam(m_impl->params, name);
    return it == m_impl->params.end() ? std::string() : it->second;
}

const std::vector<std::pair<std::string, std::string>>& Connection::params() const {
    return m_impl->params;
}

void Connection::connect() {
    if (connected()) return;
    detail::Status status;
    auto dpb = detail::makeDpb(status, param("User_Name"), param("Password"));
    const std::string database = param("Database");
    Firebird::IAttachment* attachment = detail::dispatcher()->attachDatabase(
        status.get(), database.c_str(), dpb->getBufferLength(status.get()),
        dpb->getBuffer(status.get()));
    status.check();
    m_impl->attachment.reset(attachment);
    try {
        m_impl->databaseDialect = detail::readDatabaseDialect(attachment);
    } catch (...) {
        disconnect();
        throw;
    }
    m_impl->dialect = intParam(param("SQLDialect"), 2);
    m_impl->waitOnLocks = !sameNameNoCase(param("WaitOnLocks"), "False");
}

void Connection::disconnect() {
    if (!m_impl->attachment) return;
    for (detail::StatementUser* user : m_impl->users) user->releasePrepared();
    detail::ConnectionImpl::rollbackQuietly(m_impl->explicitTransaction);
    try {
        detail::Status status;
        m_impl->attachment->detach(status.get());
        if (!status.failed()) m_impl->attachment.forget();
    } catch (...) {
    }
    m_impl->attachment.reset();
    m_impl->databaseDialect = 0;
}

void Connection::releaseIdleStatements() noexcept {
    for (detail::StatementUser* user : m_impl->users) user->releaseIfIdle();
}

bool Connection::connected() const { return static_cast<bool>(m_impl->attachment); }
int Connection::dialect() const { return m_impl->dialect; }
int Connection::databaseDialect() const { return m_impl->databaseDialect; }

bool Connection::inTransaction() const { return static_cast<bool>(m_impl->explicitTransaction); }

void Connection::startTransaction() {
    if (inTransaction()) throw Error("A transaction is already active on '" + name() + "'");
    m_impl->explicitTransaction = m_impl->beginTransaction();
}

void Connection::commit() {
    if (!inTransaction()) return;
    detail::ConnectionImpl::commit(m_impl->explicitTransaction);
}

void Connection::rollback() {
    if (!inTransaction()) return;
    detail::Status status;
    m_impl->explicitTransaction->rollback(status.get());
    status.check();
    m_impl->explicitTransaction.forget();
}

std::uint64_t Connection::executeDirect(const std::string& sql, int dialect,
                                        Query::Changes changes) {
    Query query(this, sql);
    query.setParamCheck(false);
    query.setDialect(dialect);
    return query.run(nullptr, changes);
}

std::uint64_t Connection::executeApart(const std::string& sql, int dialect,
                                       Query::Changes changes) {
    // The explicit transaction steps aside, so that the statement runs in one of its own, and
    // comes back however the statement ends.
    struct Aside {
        detail::ConnectionImpl& c;
        detail::Ref<Firebird::ITransaction> held;
        ~Aside() { c.explicitTransaction = std::move(held); }
    } aside{*m_impl, std::move(m_impl->explicitTransaction)};
    return executeDirect(sql, dialect, changes);
}

namespace {

void attachForAdmin(const std::string& database, const std::string& user,
                    const std::string& password, bool create, int dialect,
                    ForcedWrites forcedWrites) {
    detail::Status status;
    auto dpb = detail::makeDpb(status, user, password);
    if (create) {
        dpb->insertInt(status.get(), isc_dpb_sql_dialect, dialect);
        dpb->insertInt(status.get(), isc_dpb_page_size, 8192);
        dpb->insertString(status.get(), isc_dpb_set_db_charset, "UTF8");
        if (forcedWrites == ForcedWrites::Off) dpb->insertInt(status.get(), isc_dpb_force_write, 0);
        status.check();
    }
    auto provider = detail::dispatcher();
    unsigned length = dpb->getBufferLength(status.get());
    const unsigned char* buffer = dpb->getBuffer(status.get());
    detail::Ref<Firebird::IAttachment> attachment(
        create ? provider->createDatabase(status.get(), database.c_str(), length, buffer)
               : provider->attachDatabase(status.get(), database.c_str(), length, buffer));
    status.check();
    if (create)
        attachment->detach(status.get());
    else
        attachment->dropDatabase(status.get());
    status.check();
    attachment.forget();
}

}  // namespace

void createDatabase(const std::string& database, const std::string& user,
                    const std::string& password, int dialect, ForcedWrites forcedWrites) {
    attachForAdmin(database, user, password, true, dialect, forcedWrites);
}

void dropDatabase(const std::string& database, const std::string& user,
                  const std::string& password) {
    attachForAdmin(database, user, password, false, 0, ForcedWrites::On);
}

}  // namespace fb
