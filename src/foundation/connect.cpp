// ConnectDbExpress: the one way the workbench opens Firebird connections.
#include "foundation/connect.h"

#include "platform/fb/connection.h"
#include "platform/fb/error.h"

void ConnectDbExpress(fb::Connection& connection, const std::string& host,
                      const std::string& database, const std::string& user,
                      const std::string& password, std::string& error) {
    error.clear();
    connection.disconnect();
    connection.setParam("Database", host.empty() ? database : host + ":" + database);
    connection.setParam("User_Name", user);
    connection.setParam("Password", password);
    try {
        connection.connect();
    } catch (const fb::Error& e) {
        error = std::string("连接错误:") + e.what();
    }
}
