// A select fetched row by row in a read-only transaction of its own.
#include "platform/fb/row_cursor.h"

#include <ibase.h>

#include "platform/fb/connection.h"
#include "platform/fb/connection_impl.h"
#include "platform/fb/end_of_command.h"
#include "platform/fb/error.h"
#include "platform/fb/message.h"

namespace fb {

using detail::Ref;
using detail::Status;

struct RowCursor::Impl final : detail::StatementUser {
    Connection* connection = nullptr;
    Ref<Firebird::ITransaction> transaction;
    Ref<Firebird::IStatement> statement;
    Ref<Firebird::IMessageMetadata> output;
    Ref<Firebird::IResultSet> cursor;
    std::vector<FieldDef> fields;
    std::vector<detail::FieldSlot> slots;
    std::vector<unsigned char> buffer;
    std::unique_ptr<detail::BlobReader> blobs;

    explicit Impl(Connection& c) : connection(&c) { c.impl().users.insert(this); }
    ~Impl() {
        releasePrepared();
        if (connection) connection->impl().users.erase(this);
    }

    void start(const std::string& sql, int dialect) {
        detail::ConnectionImpl& c = connection->impl();
        Firebird::IAttachment* attachment = c.requireAttachment();
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                     isc_tpb_rec_version};
        Status status;
        transaction.reset(attachment->startTransaction(status.get(), sizeof tpb, tpb));
        status.check();
        statement.reset(attachment->prepare(status.get(), transaction.get(),
                                            static_cast<unsigned>(sql.size()), sql.c_str(),
                                            static_cast<unsigned>(dialect ? dialect : c.dialect),
                                            Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        if (status.failed()) detail::repairEndOfCommandPlace(status, sql);
        status.check();
        output.reset(statement->getOutputMetadata(status.get()));
        status.check();
        fields = detail::describeFields(output.get());
        slots = detail::layoutOf(output.get());
        buffer.resize(output->getMessageLength(status.get()));
        status.check();
        cursor.reset(statement->openCursor(status.get(), transaction.get(), nullptr, nullptr,
                                           output.get(), 0));
        status.check();
        blobs = std::make_unique<detail::BlobReader>(attachment, transaction.get());
    }

    bool fetch(Row& row) {
        if (!cursor) {
            if (!connection) throw Error("The cursor's connection is gone");
            return false;
        }
        Status status;
        const int result = cursor->fetchNext(status.get(), buffer.data());
        status.check();
        if (result != Firebird::IStatus::RESULT_OK) {
            releasePrepared();
            return false;
        }
        row = detail::decodeRow(fields, slots, buffer.data(), *blobs);
        return true;
    }

    // Close, free and commit release their interfaces when they succeed (see handles.h); the
    // owners then forget them, and anything unfinished is released by its owner.
    void releasePrepared() noexcept override {
        Status status;
        blobs.reset();
        if (cursor) {
            cursor->close(status.get());
            if (!status.failed()) cursor.forget();
            status.clear();
            cursor.reset();
        }
        if (statement) {
            statement->free(status.get());
            if (!status.failed()) statement.forget();
            status.clear();
            statement.reset();
        }
        output.reset();
        if (transaction) detail::ConnectionImpl::rollbackQuietly(transaction);
    }

    // An open cursor is being read; a closed one holds nothing any more.
    void releaseIfIdle() noexcept override {}

    void connectionGone() noexcept override {
        releasePrepared();
        connection = nullptr;
    }
};

RowCursor::RowCursor(Connection& connection, const std::string& sql, int dialect)
    : m_impl(std::make_unique<Impl>(connection)) {
    try {
        m_impl->start(sql, dialect);
    } catch (...) {
        m_impl->releasePrepared();
        throw;
    }
}

RowCursor::~RowCursor() = default;

const std::vector<FieldDef>& RowCursor::fields() const { return m_impl->fields; }
bool RowCursor::next(Row& row) { return m_impl->fetch(row); }
bool RowCursor::open() const { return static_cast<bool>(m_impl->cursor); }
void RowCursor::close() noexcept { m_impl->releasePrepared(); }

}  // namespace fb
