// The floor of the interpreter's SQL benchmark (bench/interpreter_sql_bench.sh): the same loops
// written on the Firebird client's own interfaces alone, with nothing of this project between:
// one attach, one transaction, one prepare, ROWS executes with the values bound in the message
// buffer the statement describes, one commit.
//   client_loop DATABASE insert|select|update ROWS
// insert: insert into bench_insert values (i, 'row', i * 1.5) for i = 0 .. ROWS-1
// select: select name, amount from bench_rows where id = i, the one row read back each time
// update: update bench_rows set amount = amount + 1 where id = i
// Prints the rows touched (inserts and updates count the executes, as such a loop would).
#include <firebird/Interface.h>
#include <ibase.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Firebird::IMessageMetadata;
using Firebird::ThrowStatusWrapper;

const char* sqlOf(const std::string& mode) {
    if (mode == "insert") return "insert into bench_insert values (?, ?, ?)";
    if (mode == "select") return "select name, amount from bench_rows where id = ?";
    if (mode == "update") return "update bench_rows set amount = amount + 1 where id = ?";
    return nullptr;
}

const char* environment(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

Firebird::IAttachment* attach(ThrowStatusWrapper* status, Firebird::IMaster* master,
                              const char* database) {
    Firebird::IXpbBuilder* dpb =
        master->getUtilInterface()->getXpbBuilder(status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(status, isc_dpb_user_name, environment("ISC_USER", "SYSDBA"));
    dpb->insertString(status, isc_dpb_password, environment("ISC_PASSWORD", "masterkey"));
    dpb->insertString(status, isc_dpb_lc_ctype, "UTF8");
    Firebird::IProvider* provider = master->getDispatcher();
    Firebird::IAttachment* attachment = provider->attachDatabase(
        status, database, dpb->getBufferLength(status), dpb->getBuffer(status));
    provider->release();
    dpb->dispose();
    return attachment;
}

// The fields of one message buffer, where the statement's metadata puts them.
struct Layout {
    std::vector<unsigned> offsets;
    std::vector<unsigned> nullOffsets;
    std::vector<unsigned char> buffer;
};

Layout layoutOf(ThrowStatusWrapper* status, IMessageMetadata* metadata) {
    Layout layout;
    const unsigned count = metadata->getCount(status);
    for (unsigned i = 0; i < count; ++i) {
        layout.offsets.push_back(metadata->getOffset(status, i));
        layout.nullOffsets.push_back(metadata->getNullOffset(status, i));
    }
    layout.buffer.assign(metadata->getMessageLength(status), 0);
    return layout;
}

template <typename T>
void put(Layout& layout, unsigned field, T value) {
    std::memcpy(layout.buffer.data() + layout.offsets[field], &value, sizeof value);
    std::memset(layout.buffer.data() + layout.nullOffsets[field], 0, sizeof(ISC_SHORT));
}

void putText(Layout& layout, unsigned field, const char* text) {
    const auto length = static_cast<ISC_USHORT>(std::strlen(text));
    unsigned char* at = layout.buffer.data() + layout.offsets[field];
    std::memcpy(at, &length, sizeof length);
    std::memcpy(at + sizeof length, text, length);
    std::memset(layout.buffer.data() + layout.nullOffsets[field], 0, sizeof(ISC_SHORT));
}

// The columns are integer, varchar(40) and numeric(18,2), a 64-bit integer of scale -2.
void bindRow(Layout& input, const std::string& mode, int i) {
    put<ISC_LONG>(input, 0, i);
    if (mode != "insert") return;
    putText(input, 1, "row");
    put<ISC_INT64>(input, 2, ISC_INT64{i} * 150);
}

std::uint64_t runLoop(ThrowStatusWrapper* status, Firebird::IStatement* statement,
                      Firebird::ITransaction* transaction, const std::string& mode, int rows) {
    IMessageMetadata* inputMetadata = statement->getInputMetadata(status);
    IMessageMetadata* outputMetadata = statement->getOutputMetadata(status);
    Layout input = layoutOf(status, inputMetadata);
    Layout output = layoutOf(status, outputMetadata);
    std::uint64_t touched = 0;
    for (int i = 0; i < rows; ++i) {
        bindRow(input, mode, i);
        if (mode != "select") {
            statement->execute(status, transaction, inputMetadata, input.buffer.data(), nullptr,
                               nullptr);
            ++touched;
            continue;
        }
        Firebird::IResultSet* cursor = statement->openCursor(
            status, transaction, inputMetadata, input.buffer.data(), outputMetadata, 0);
        while (cursor->fetchNext(status, output.buffer.data()) == Firebird::IStatus::RESULT_OK)
            ++touched;
        cursor->close(status);
    }
    inputMetadata->release();
    outputMetadata->release();
    return touched;
}

int run(const char* database, const std::string& mode, int rows) {
    const char* sql = sqlOf(mode);
    if (!sql) {
        std::cerr << "unknown mode " << mode << '\n';
        return 2;
    }
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    try {
        Firebird::IAttachment* attachment = attach(&status, master, database);
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};
        Firebird::ITransaction* transaction =
            attachment->startTransaction(&status, sizeof tpb, tpb);
        Firebird::IStatement* statement =
            attachment->prepare(&status, transaction, 0, sql, SQL_DIALECT_V6,
                                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        const std::uint64_t touched = runLoop(&status, statement, transaction, mode, rows);
        statement->free(&status);
        transaction->commit(&status);
        attachment->detach(&status);
        std::cout << touched << '\n';
    } catch (const Firebird::FbException& e) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        std::cerr << text << '\n';
        status.dispose();
        return 1;
    }
    status.dispose();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: client_loop DATABASE insert|select|update ROWS\n";
        return 2;
    }
    return run(argv[1], argv[2], std::atoi(argv[3]));
}
