// A Firebird database as a transfer source.
#pragma once

#include "transfer/transfer_source.h"

namespace fb {
class Connection;
}

namespace transfer {

// Reads through a connected connection, which must outlive the source. Names are written for
// the dialect the database was created in, and statements run in it.
class FirebirdSource : public TransferSource {
public:
    explicit FirebirdSource(fb::Connection& connection);

    std::vector<std::string> tableNames() override;
    std::vector<std::string> columnNames(const std::string& table) override;
    std::string quoteName(const std::string& name) override;
    std::unique_ptr<SourceRows> select(const std::string& sql) override;

    int dialect() const { return m_dialect; }

private:
    fb::Connection& m_connection;
    int m_dialect;
};

}  // namespace transfer
