#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

namespace zantu::host {

/// What a second start hands to the running instance.
struct LaunchRequest {
    /// The new process's arguments, the program path first.
    std::vector<std::string> arguments;
    /// The new process's working directory (passed along, deliberately never used to resolve paths).
    std::string workingDirectory;
};

/// The single-instance service: one editor per user. The first start listens on a per-user local socket; a
/// later start finds it, hands over its arguments and ends.
///
/// Only processes of the same user can connect (the socket is private to the user and the peer's user id is
/// checked), and a request larger than kMaxRequestBytes is dropped, so another account cannot make the editor
/// open files.
class SingleInstance {
public:
    /// Receives a second start's request on the main thread.
    using Handler = std::function<void(const LaunchRequest& request)>;

    /// The outcome of start().
    enum class Role {
        /// This process now serves the name; it should go on starting.
        Primary,
        /// Another instance took the request; this process should end.
        HandedOver,
    };

    /// Largest request accepted from a peer.
    static constexpr qint64 kMaxRequestBytes = 1 << 20;

    /// `serverName` is a socket name or an absolute socket path; defaultServerName() gives the per-user one.
    explicit SingleInstance(QString serverName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// The per-user name: a socket in the user's runtime folder when there is one, else a name with the user id.
    static QString defaultServerName();

    /// Hands `request` to a running instance, or becomes the running instance that passes later requests to
    /// `handler`. Throws std::runtime_error when neither works (for example a running instance that does not
    /// answer).
    Role start(const LaunchRequest& request, Handler handler);

private:
    bool handOver(const LaunchRequest& request);
    void listen();
    void acceptConnections();

    QString m_serverName;
    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace zantu::host
