// Connecting to a Microsoft SQL Server source through the FreeTDS ODBC driver.
#pragma once

#include <string>

#include "platform/odbc/connection.h"

// The connection string ConnectAdo uses: the FreeTDS driver (its library when installed in a
// known place, else the registered name "FreeTDS"), Server, Database, UID, PWD, TDS_Version
// 7.4 and ClientCharset UTF-8, every value brace-quoted and followed by ";". host is the
// SQL Server instance: "name", "name\instance" or "name,port".
std::string adoConnectionString(const std::string& host, const std::string& database,
                                const std::string& user, const std::string& password);

// Disconnects, then connects; error is "" on success, else the driver's errors in the
// FormatAdoErrors form, or "连接错误!" when the driver left none. A value holding "}" or a NUL
// is refused without connecting (see connect_ado.cpp).
void ConnectAdo(odbc::Connection& connection, const std::string& host, const std::string& database,
                const std::string& user, const std::string& password, std::string& error);

// "i:错误代号:<native>\r描述:<message>" per error of the connection, joined by "\r".
void FormatAdoErrors(const odbc::Connection& connection, std::string& text);
