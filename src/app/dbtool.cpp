// Set-up tool: creates the master database from its script, the security database of the
// private test server, and finds a free local port for that server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/fb/connection.h"
#include "platform/fb/error.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora_dbtool create-master <database> <script.sql>\n"
    "       velmora_dbtool create-security <database>   (password in VELMORA_FB_PASSWORD)\n"
    "       velmora_dbtool free-port\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops "--" comment lines; the master script has no other comments and no SET TERM.
std::string withoutCommentLines(const std::string& script) {
    std::istringstream lines(script);
    std::string line, out;
    while (std::getline(lines, line))
        if (line.rfind("--", 0) != 0) out += line + "\n";
    return out;
}

void runScript(fb::Connection& connection, const std::string& script) {
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find(';', start);
        if (end == std::string::npos) end = script.size();
        std::string statement = script.substr(start, end - start);
        if (statement.find_first_not_of(" \t\r\n") != std::string::npos)
            connection.executeDirect(statement);
        start = end + 1;
    }
}

void connectLocal(fb::Connection& c, const std::string& database) {
    c.setParam("Database", database);
    c.setParam("User_Name", "SYSDBA");
    c.setParam("SQLDialect", "3");
    c.connect();
}

int createMaster(const std::string& database, const std::string& scriptPath) {
    if (std::filesystem::exists(database)) return 0;  // never overwrite the user's data
    std::string script = withoutCommentLines(readFile(scriptPath));
    std::filesystem::create_directories(std::filesystem::path(database).parent_path());
    fb::createDatabase(database, "SYSDBA", "");
    try {
        fb::Connection c("master");
        connectLocal(c, database);
        runScript(c, script);
    } catch (...) {
        std::filesystem::remove(database);  // a half-made master would hide the error later
        throw;
    }
    return 0;
}

// The user must be created in a second attachment: the engine refuses it in the one that
// created the security database.
int createSecurity(const std::string& database) {
    const char* password = std::getenv("VELMORA_FB_PASSWORD");
    if (!password || !*password) throw std::runtime_error("VELMORA_FB_PASSWORD is not set");
    for (const char* p = password; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p)))
            throw std::runtime_error("the test server password must be letters and digits");
    fb::createDatabase(database, "SYSDBA", "");
    fb::Connection c("security");
    connectLocal(c, database);
    c.executeDirect(std::string("create user SYSDBA password '") + password + "' using plugin Srp");
    return 0;
}

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    std::cout << ntohs(address.sin_port) << "\n";
    close(s);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "create-master" && argc == 4) return createMaster(argv[2], argv[3]);
        if (command == "create-security" && argc == 3) return createSecurity(argv[2]);
        if (command == "free-port" && argc == 2) return freePort();
    } catch (const std::exception& e) {
        // The tool's whole run: its own failures are std::runtime_error as well as the
        // database's, and a script reads the text and the status, never a core dump.
        std::cerr << "velmora_dbtool: " << e.what() << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
