// Connections a run is using at this moment. A run lets the event loop turn (print output), so
// commands can arrive in the middle of it; those that would disconnect, free or start work on
// a connection in use are refused instead of pulling it from under the run.
#pragma once

namespace fb {
class Connection;
}

// The text a refused command shows.
inline constexpr const char* kConnectionBusyText = "请等待，系统正在事务处理之中...";

bool ConnectionInUse(const fb::Connection* connection);
bool AnyConnectionInUse();
// A script or program runs, or a debugging walk is on its way (both let the event loop turn):
// one run at a time, so no tab may start another run or a debugging session meanwhile.
bool AnyRunInProgress();

// Marks the connection used for the guard's lifetime; the marks nest.
class ConnectionUse {
public:
    explicit ConnectionUse(const fb::Connection* connection);
    ~ConnectionUse();
    ConnectionUse(const ConnectionUse&) = delete;
    ConnectionUse& operator=(const ConnectionUse&) = delete;

private:
    const fb::Connection* m_connection;
};
