/*
 * Makes a second start of the program pass its arguments to the first over a local socket. start()
 * first tries to connect as a client; only when no connection comes about does it listen itself
 * and serve later starts from the event loop. A request travels as a 4-byte length followed by a
 * payload of magic number, arguments and working directory, and one byte comes back to confirm
 * receipt. handOver() and the readyRead handler must agree on this layout and on the stream
 * version.
 */
#include "lib/instance/SingleInstance.h"

#include "lib/core/HostPaths.h"

#include <QByteArrayList>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace zantu::host {
namespace {

constexpr quint32 kRequestMagic = 0x5a414e31; // "ZAN1"
constexpr int kTimeoutMs = 3000;
constexpr char kAcknowledgement = 1;

// Builds the payload without its length prefix; the fields must stay in the order in which
// acceptConnections() reads them.
QByteArray encode(const LaunchRequest& request) {
    QByteArrayList arguments;
    for (const std::string& argument : request.arguments) {
        arguments.append(QByteArray::fromStdString(argument));
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kRequestMagic << arguments << QByteArray::fromStdString(request.workingDirectory);
    return bytes;
}

/// Whether the connected peer runs as the same user as this process.
bool peerIsSameUser(const QLocalSocket& socket) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return false;
    }
    return credentials.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

SingleInstance::SingleInstance(QString serverName) : m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    if (!runtimeFolder.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtimeFolder)).isDir()) {
        return QDir(QString::fromLocal8Bit(runtimeFolder)).filePath(QStringLiteral("%1.instance").arg(kAppIdentifier));
    }
    return QStringLiteral("%1-%2").arg(kAppIdentifier).arg(::getuid());
}

SingleInstance::Role SingleInstance::start(const LaunchRequest& request, Handler handler) {
    // Stored before listening, so that it is in place when the first connection is served.
    m_handler = std::move(handler);
    if (handOver(request)) {
        return Role::HandedOver;
    }
    listen();
    return Role::Primary;
}

bool SingleInstance::handOver(const LaunchRequest& request) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return false; // nobody listens (or a stale socket file is left over)
    }
    const QByteArray payload = encode(request);
    QDataStream out(&socket);
    out.setVersion(QDataStream::Qt_6_0);
    // The length goes first because a local socket is a byte stream, in which one write may arrive
    // in several pieces.
    out << static_cast<quint32>(payload.size());
    socket.write(payload);
    socket.flush();
    // Silence counts as an error, not as a free name: returning false would let listen() remove
    // the socket of an instance that still runs.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kTimeoutMs)) {
            throw std::runtime_error("Zantu is already running but did not answer. Close it and try again.");
        }
    }
    return true;
}

void SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    // Has to be set before listen(), which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_serverName)) {
        acceptConnections();
        return;
    }
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // The connect above failed, so the socket file is left over from an instance that ended abnormally.
        QLocalServer::removeServer(m_serverName);
        if (m_server->listen(m_serverName)) {
            acceptConnections();
            return;
        }
    }
    throw std::runtime_error("The single-instance service could not start: " +
                             m_server->errorString().toStdString());
}

void SingleInstance::acceptConnections() {
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            // deleteLater waits for the event loop, so the socket stays valid in the handlers
            // below even after abort().
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsSameUser(*socket)) {
                socket->abort();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // The 4 covers the length prefix: 1,048,576 payload bytes plus 4 is the most that
                // may be waiting.
                if (socket->bytesAvailable() > kMaxRequestBytes + 4) {
                    socket->abort();
                    return;
                }
                QDataStream in(socket);
                in.setVersion(QDataStream::Qt_6_0);
                // The transaction makes the read all or nothing: if 10 of 100 payload bytes have
                // arrived, commitTransaction() puts everything back and the next readyRead starts
                // again at the length.
                in.startTransaction();
                quint32 size = 0;
                in >> size;
                // The announced size is checked before the buffer is allocated, as the 32-bit
                // length could claim up to 4 GB.
                if (in.status() == QDataStream::Ok && size > kMaxRequestBytes) {
                    in.abortTransaction();
                    socket->abort();
                    return;
                }
                QByteArray payload;
                if (in.status() == QDataStream::Ok) {
                    payload.resize(size);
                    if (size > 0 && in.readRawData(payload.data(), static_cast<int>(size)) != static_cast<int>(size)) {
                        in.setStatus(QDataStream::ReadPastEnd);
                    }
                }
                if (!in.commitTransaction()) {
                    return; // wait for the rest
                }
                QDataStream message(payload);
                message.setVersion(QDataStream::Qt_6_0);
                quint32 magic = 0;
                QByteArrayList arguments;
                QByteArray workingDirectory;
                message >> magic >> arguments >> workingDirectory;
                // Sent before the message is checked and handled, so the other process does not
                // wait for the handler; it confirms arrival only.
                socket->write(&kAcknowledgement, 1);
                socket->flush();
                socket->disconnectFromServer();
                if (message.status() != QDataStream::Ok || magic != kRequestMagic) {
                    return;
                }
                LaunchRequest request;
                for (const QByteArray& argument : arguments) {
                    request.arguments.push_back(argument.toStdString());
                }
                request.workingDirectory = workingDirectory.toStdString();
                if (m_handler) {
                    m_handler(request);
                }
            });
        }
    });
}

} // namespace zantu::host
