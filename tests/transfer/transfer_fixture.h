// Shared parts of the transfer tests: a host that records what a run reports, and reading
// rows back from a database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fb/connection.h"
#include "platform/fb/query.h"
#include "support/temp_database.h"
#include "transfer/transfer_engine.h"

namespace transfer_testing {

class RecordingHost : public transfer::TransferHost {
public:
    void log(const std::string& line) override { lines.push_back(line); }
    void progress(std::int64_t p, std::int64_t m, const std::string& text) override {
        position = p;
        maximum = m;
        panel = text;
    }
    void deleteFailed(const std::string& text) override { failures.push_back(text); }

    std::vector<std::string> lines;
    std::vector<std::string> failures;
    std::int64_t position = -1;
    std::int64_t maximum = -1;
    std::string panel;
};

// Every row of the select, each as its values' texts joined by "|" ("<null>" for null).
inline std::vector<std::string> Rows(fb::Connection& connection, const std::string& sql) {
    fb::Query query(&connection, sql);
    std::vector<std::string> rows;
    for (const fb::Row& row : query.open().rows) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i)
            text += (i ? "|" : "") + (row[i].isNull() ? std::string("<null>") : row[i].toText());
        rows.push_back(text);
    }
    return rows;
}

// A second attachment to the database: it sees only what the run has committed.
inline std::unique_ptr<fb::Connection> Attach(const testing_support::TempDatabase& database) {
    auto connection = std::make_unique<fb::Connection>("observer");
    connection->setParam("Database", database.database());
    connection->setParam("User_Name", database.user());
    connection->setParam("Password", database.password());
    connection->setParam("SQLDialect", "3");
    connection->connect();
    return connection;
}

inline std::string Count(fb::Connection& connection, const std::string& table) {
    return Rows(connection, "select count(*) from " + table).at(0);
}

inline transfer::TableEntry Chosen(std::string source, std::string target, bool empty = false) {
    return {true, std::move(source), empty, std::move(target)};
}

}  // namespace transfer_testing
