// ConnectAdo, its connection string and FormatAdoErrors, against the real FreeTDS driver.
#include "foundation/connect_ado.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Splits a connection string by the ODBC rule: a value opening with "{" runs to the "}" that
// is not doubled, "}}" inside it stands for "}"; any other value runs to the next ";".
Attributes parseConnectionString(const std::string& text) {
    // Each pass reads one name=value pair and leaves p just past its ';'. For example
    // "A=1;B={x}}y}" gives ("A","1") and then ("B","x}y"). The name is everything before the first
    // '=', blanks included.
    Attributes attributes;
    size_t p = 0;
    while (p < text.size()) {
        size_t eq = text.find('=', p);
        // A trailing ';' is consumed at the end of the previous pass, so "A=1;" parses as one pair
        // and the loop ends without reaching this throw.
        if (eq == std::string::npos) throw std::invalid_argument("no '=' after " + text.substr(p));
        std::string name = text.substr(p, eq - p);
        std::string value;
        p = eq + 1;
        // A braced value keeps ';' and '=' literally. Only the closing brace ends it.
        if (p < text.size() && text[p] == '{') {
            for (++p;; ++p) {
                if (p >= text.size()) throw std::invalid_argument("unclosed brace");
                if (text[p] != '}') {
                    value += text[p];
                } else if (p + 1 < text.size() && text[p + 1] == '}') {
                    value += '}';
                    ++p;
                } else {
                    ++p;
                    break;
                }
            }
            // Only ';' or the end of the text may follow a closing brace, so "{a}b" throws instead
            // of yielding "ab".
            if (p < text.size() && text[p] != ';')
                throw std::invalid_argument("text after closing brace: " + text.substr(p));
        } else {
            // An unbraced value runs to the next ';' or the end, and any braces inside it stay
            // literal. "x}y" comes back unchanged.
            size_t end = text.find(';', p);
            if (end == std::string::npos) end = text.size();
            value = text.substr(p, end - p);
            p = end;
        }
        attributes.emplace_back(std::move(name), std::move(value));
        // Skipping the separator here lets the next pass start at the next name.
        if (p < text.size()) ++p;  // the ";"
    }
    return attributes;
}

// Owns a TCP socket that is bound but takes no connections until listen() is called. Copying is
// deleted so only one object closes the descriptor.
class Socket {
public:
    // Bound to 127.0.0.1 on a port the system picks.
    Socket() : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
        if (m_fd < 0) throw std::runtime_error("socket failed");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // sin_port stays 0 from the zero initialisation, so bind lets the kernel choose the port.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // getsockname reads back the address after bind, because only then does sin_port hold the
        // port the kernel chose.
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("bind failed");
        // The port arrives in network byte order and is converted to host order for building
        // "host,port" texts.
        m_port = ntohs(address.sin_port);
    }
    ~Socket() { close(m_fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int port() const { return m_port; }
    void listen() { ::listen(m_fd, 4); }
    // The kernel completes a handshake without accept, so a pending one shows any attempt.
    bool connectionArrived() const {
        // A zero timeout makes this a non-blocking check. Nothing ever accepts, so after one
        // arrival every later call keeps returning true.
        pollfd entry{m_fd, POLLIN, 0};
        return poll(&entry, 1, 0) > 0;
    }

private:
    int m_fd;
    int m_port = 0;
};

// A port on 127.0.0.1 where nothing listens: bound once, then released.
int freePort() { return Socket().port(); }

std::string refusedHost() { return "127.0.0.1," + std::to_string(freePort()); }

// Checks text piece by piece against the connection's errors: "i:错误代号:n", "描述:text".
void expectFormattedErrors(const std::string& text, const odbc::Connection& connection) {
    // Splits on '\r'. The pieces alternate between a header and a description, so two errors give
    // four pieces.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
        pieces.push_back(text.substr(start, cr - start));
    pieces.push_back(text.substr(start));

    const std::vector<odbc::Diagnostic>& errors = connection.errors();
    ASSERT_FALSE(errors.empty());
    ASSERT_EQ(pieces.size(), 2 * errors.size()) << text;
    // Group 1 is the zero-based index and group 2 the native error code, which may be negative.
    const std::regex head("^([0-9]+):错误代号:(-?[0-9]+)$");
    for (size_t i = 0; i < errors.size(); ++i) {
        SCOPED_TRACE(i);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(pieces[2 * i], match, head)) << pieces[2 * i];
        EXPECT_EQ(match[1].str(), std::to_string(i));
        EXPECT_EQ(match[2].str(), std::to_string(errors[i].nativeError));
        // A non-empty message keeps the description check from passing on a bare "描述:" piece.
        EXPECT_FALSE(errors[i].message.empty());
        EXPECT_EQ(pieces[2 * i + 1], "描述:" + errors[i].message);
    }
}

TEST(AdoConnectionString, HoldsExactlyTheIntendedAttributes) {
    struct Case {
        std::string host, database, user, password;
    };
    // The cases put ';', '}', '=', leading braces, empty values and non-ASCII text into every
    // field. Each must come back unchanged after parsing.
    const Case cases[] = {
        {"db.example,1433", "sales", "sa", "a;b}c"},
        {"db\\main", "库存", "us=er", "p=w;d"},
        {"", "", "", ""},
        {"host", "db", "x};Server={evil", "}};PWD={y"},
        {"{host}", "{db", "}", "{{}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + " / " + c.password);
        std::string text = adoConnectionString(c.host, c.database, c.user, c.password);
        Attributes attributes = parseConnectionString(text);
        // Exactly seven attributes means no value split into extra attributes or merged with a
        // neighbour.
        ASSERT_EQ(attributes.size(), 7u) << text;
        const std::string& driver = attributes[0].second;
        EXPECT_TRUE(fs::is_regular_file(driver)) << driver;
        EXPECT_EQ(fs::path(driver).filename(), "libtdsodbc.so");
        const Attributes expected = {
            {"Driver", driver},         {"Server", c.host},
            {"Database", c.database},   {"UID", c.user},
            {"PWD", c.password},        {"TDS_Version", "7.4"},
            {"ClientCharset", "UTF-8"},
        };
        EXPECT_EQ(attributes, expected) << text;
    }
    // "a;b}c" must appear braced with its '}' doubled, and a ';' must follow the closing brace.
    const std::string text = adoConnectionString("h", "d", "u", "a;b}c");
    EXPECT_NE(text.find(";PWD={a;b}}c};"), std::string::npos) << text;
    // FreeTDS 1.3 reads a braced value that ends the string with its closing brace.
    EXPECT_EQ(text.back(), ';');
}

TEST(ConnectAdo, ReportsTheDriversErrorsWhenNothingListens) {
    struct Case {
        const char* name;
        std::string host;
        const char* sqlState;  // an ODBC state the driver must report among its errors
    };
    const Case cases[] = {
        {"refused port", refusedHost(), "08001"},  // unable to establish a connection
        {"no server named", "", "IM007"},          // no data source given, no prompting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        odbc::Connection connection;
        // The preset text shows that ConnectAdo replaces the error text rather than appending to
        // it.
        std::string error = "stale";
        ConnectAdo(connection, c.host, "master", "sa", "secret", error);
        EXPECT_FALSE(connection.connected());
        expectFormattedErrors(error, connection);
        // The password must not appear anywhere in the reported error text.
        EXPECT_EQ(error.find("secret"), std::string::npos);
        std::vector<std::string> states;
        for (const odbc::Diagnostic& d : connection.errors()) states.push_back(d.sqlState);
        // The expected state only has to be one of the diagnostics, not the first one.
        EXPECT_NE(std::find(states.begin(), states.end(), c.sqlState), states.end()) << error;
    }
}

TEST(ConnectAdo, DisconnectsFirst) {
    // mkdtemp replaces the XXXXXX in place, so folder then holds the created directory's path.
    char folder[] = "/tmp/velmora_ado_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    odbc::Connection connection;
    // A working ODBC connection to a fresh SQLite file gives ConnectAdo an open connection to
    // start from.
    connection.connect(std::string("Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;") +
                       "Database=" + folder + "/a.db");
    ASSERT_TRUE(connection.connected());

    std::string error;
    // Even though this connect fails, the earlier connection must already be closed afterwards.
    ConnectAdo(connection, refusedHost(), "master", "sa", "secret", error);
    EXPECT_FALSE(connection.connected());
    EXPECT_FALSE(error.empty());
    fs::remove_all(folder);
}

// The installed FreeTDS would end a braced value at "};" and take what follows as
// attributes; such values never reach the driver.
TEST(ConnectAdo, RefusesValuesTheDriverWouldMisread) {
    // The trap listens on its own port. If any case let a value redirect the driver to that port,
    // the pending handshake would show up in connectionArrived.
    Socket trap;
    trap.listen();
    // For example "u};Port=40000;X={". Once braced, this would be read as closing at "};" and
    // adding a Port attribute.
    const std::string injected = "u};Port=" + std::to_string(trap.port()) + ";X={";
    struct Case {
        const char* name;
        std::string host, database, user, password;
    };
    const Case cases[] = {
        {"user adding a port", refusedHost(), "master", injected, "pw"},
        {"password adding a port", refusedHost(), "master", "sa", injected},
        {"brace in password", refusedHost(), "master", "sa", "a}b"},
        {"nul in database", refusedHost(), std::string("ma\0ster", 7), "sa", "pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        odbc::Connection connection;
        std::string error;
        ConnectAdo(connection, c.host, c.database, c.user, c.password, error);
        // A refused value yields this fixed text instead of the numbered driver errors.
        EXPECT_EQ(error, "连接错误!");
        EXPECT_FALSE(connection.connected());
        // This is checked after every case. Nothing accepts connections, so one arrival would also
        // fail every later case.
        EXPECT_FALSE(trap.connectionArrived());
    }
}

TEST(FormatAdoErrors, NumbersEachErrorOfTheConnection) {
    odbc::Connection connection;
    std::string text = "stale";
    // A connection with no errors turns the text into an empty string.
    FormatAdoErrors(connection, text);
    EXPECT_EQ(text, "");

    std::string error;
    ConnectAdo(connection, refusedHost(), "master", "sa", "secret", error);
    const std::vector<odbc::Diagnostic>& errors = connection.errors();
    // The refused connect is expected to leave at least two diagnostics, so the joining of two
    // entries can be checked.
    ASSERT_GE(errors.size(), 2u);
    FormatAdoErrors(connection, text);
    EXPECT_EQ(text, error);

    // The exact layout: a header and a description per error, all joined by '\r', with no '\r'
    // after the last one.
    const std::string firstTwo =
        "0:错误代号:" + std::to_string(errors[0].nativeError) + "\r描述:" + errors[0].message +
        "\r1:错误代号:" + std::to_string(errors[1].nativeError) + "\r描述:" + errors[1].message;
    ASSERT_EQ(text.substr(0, firstTwo.size()), firstTwo);
    // With more errors, the third entry must begin straight after the second description.
    if (errors.size() == 2)
        EXPECT_EQ(text, firstTwo);
    else
        EXPECT_EQ(text.substr(firstTwo.size(), 4), "\r2:错");
    expectFormattedErrors(text, connection);
}

}  // namespace
