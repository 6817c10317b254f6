#pragma once

// The data connection of one transfer, and hands the received bytes on as they arrive.
// Active mode: listens on the control connection's local address, accepts exactly one
// connection and only from the control connection's peer (RFC 2577), refuses every other.
// Passive mode: connects to the port the server named, on the control connection's peer.
// The owner releases it with close(), also from inside one of its callbacks.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>

class QTcpServer;
class QTcpSocket;

class FtpDataConnection : public QObject {
    Q_OBJECT
public:
    FtpDataConnection();
    ~FtpDataConnection() override;

    // Starts listening on localAddress (any free port) for a connection from allowedPeer.
    bool listen(const QHostAddress &localAddress, const QHostAddress &allowedPeer);
    quint16 port() const;
    // Connects to peer:port; onAccepted once connected, onError when that fails.
    void connectTo(const QHostAddress &peer, quint16 port);
    // Stops listening and closes the connection at once; no callback runs afterwards.
    void close();

    // The data connection is up (accepted or connected).
    std::function<void()> onAccepted;
    std::function<void(const QHostAddress &from)> onRefused;
    std::function<void(const char *data, qsizetype size)> onData;
    // The peer closed the connection and every byte has been delivered.
    std::function<void()> onEnd;
    std::function<void(const QString &text)> onError;
    QString listenError() const { return listenError_; }

private:
    void acceptPending();
    void adopt(QTcpSocket *socket);
    void readAvailable();
    void peerClosed();
    void socketFailed();

    QPointer<QTcpServer> listener_;
    QPointer<QTcpSocket> connecting_;
    QPointer<QTcpSocket> socket_;
    QHostAddress allowedPeer_;
    QByteArray chunk_;
    QString listenError_;
    bool ended_ = false;
};
