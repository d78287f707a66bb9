// SQL Server connections through FreeTDS and the text of their errors.
#include "foundation/connect_ado.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

const char kConnectError[] = "连接错误!";

// The connect timeout ADO applies when none is set.
constexpr int kLoginTimeoutSeconds = 15;

// Loading the library by path needs no odbcinst registration.
std::string freeTdsDriver() {
    static const std::array<const char*, 5> kPlaces = {
        "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
        "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
        "/usr/lib/i386-linux-gnu/odbc/libtdsodbc.so",
        "/usr/lib/odbc/libtdsodbc.so",
        "/usr/local/lib/libtdsodbc.so",
    };
    std::error_code ec;
    for (const char* place : kPlaces)
        if (std::filesystem::is_regular_file(place, ec)) return place;
    return "FreeTDS";
}

// FreeTDS 1.3 (Debian 12) ends a braced value at the first "};" and keeps doubled braces, so
// a value holding "}" would reach the server altered and one holding "};" could add
// attributes; a NUL would cut the string short. Such values are refused before connecting.
bool freeTdsCanCarry(const std::string& value) {
    return value.find('}') == std::string::npos && value.find('\0') == std::string::npos;
}

void wipe(std::string& text) {
    explicit_bzero(text.data(), text.size());
    text.clear();
}

struct Attribute {
    std::string_view name;
    std::string_view value;
};

}  // namespace

std::string adoConnectionString(const std::string& host, const std::string& database,
                                const std::string& user, const std::string& password) {
    const std::string driver = freeTdsDriver();
    const Attribute attributes[] = {
        {"Driver", driver},
        {"Server", host},
        {"Database", database},
        {"UID", user},
        {"PWD", password},
        {"TDS_Version", "7.4"},
        // Texts (the password among them) travel as UTF-8, not the ISO-8859-1 default.
        {"ClientCharset", "UTF-8"},
    };
    // Room for every value with all its braces doubled: the text never reallocates, so no
    // stray copy of the password is left in freed memory.
    size_t room = 0;
    for (const Attribute& a : attributes) room += a.name.size() + 2 * a.value.size() + 4;
    std::string text;
    text.reserve(room);
    for (const Attribute& a : attributes) {
        std::string attribute = odbc::connectionAttribute(a.name, a.value);
        text += attribute;
        // Every value ends with ";": FreeTDS 1.3 keeps the closing brace of a value that ends
        // the string ("UTF-8}"), and the ODBC grammar allows the trailing ";".
        text += ';';
        wipe(attribute);
    }
    return text;
}

void ConnectAdo(odbc::Connection& connection, const std::string& host, const std::string& database,
                const std::string& user, const std::string& password, std::string& error) {
    error.clear();
    connection.disconnect();
    for (const std::string* value : {&host, &database, &user, &password}) {
        if (!freeTdsCanCarry(*value)) {
            error = kConnectError;
            return;
        }
    }
    std::string text;
    try {
        text = adoConnectionString(host, database, user, password);
        connection.setLoginTimeout(kLoginTimeoutSeconds);
        connection.connect(text);
    } catch (...) {
        FormatAdoErrors(connection, error);
        if (error.empty()) error = kConnectError;
    }
    wipe(text);
}

void FormatAdoErrors(const odbc::Connection& connection, std::string& text) {
    text.clear();
    const std::vector<odbc::Diagnostic>& errors = connection.errors();
    for (size_t i = 0; i < errors.size(); ++i) {
        if (i > 0) text += '\r';
        text += std::to_string(i);
        text += ":错误代号:";
        text += std::to_string(errors[i].nativeError);
        text += "\r描述:";
        text += errors[i].message;
    }
}
