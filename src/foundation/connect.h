// Opening a Firebird connection for the workbench, reporting failure as a text.
#pragma once

#include <string>

namespace fb {
class Connection;
}

// Disconnects first; a non-empty host is joined to the database with ":" (server:path),
// an empty one opens the path through the embedded engine. error is empty on success,
// else "连接错误:" and the engine's message.
void ConnectDbExpress(fb::Connection& connection, const std::string& host,
                      const std::string& database, const std::string& user,
                      const std::string& password, std::string& error);
