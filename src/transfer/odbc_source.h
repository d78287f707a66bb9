// A Microsoft SQL Server database, reached through ODBC, as a transfer source.
#pragma once

#include "transfer/transfer_source.h"

namespace odbc {
class Connection;
}

namespace transfer {

// Tables and columns come from the driver's catalog calls; names are written in brackets.
// The connection must be connected and outlive the source.
class OdbcSource : public TransferSource {
public:
    explicit OdbcSource(odbc::Connection& connection) : m_connection(connection) {}

    std::vector<std::string> tableNames() override;
    std::vector<std::string> columnNames(const std::string& table) override;
    std::string quoteName(const std::string& name) override;
    std::unique_ptr<SourceRows> select(const std::string& sql) override;

private:
    odbc::Connection& m_connection;
};

// "[name]" with every "]" inside doubled, as SQL Server writes a delimited name.
std::string SqlServerName(const std::string& name);

}  // namespace transfer
