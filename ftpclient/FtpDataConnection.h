#pragma once

// The data connection of one transfer, and hands the received bytes on as they arrive.
// Active mode: listens on the control connection's local address, accepts exactly one
// connection and only from the control connection's peer (RFC 2577), refuses every other.
// Passive mode: connects to the port the server named, on the control connection's peer.
// The socket is read directly, so that an orderly close (the peer's FIN) and a reset or any
// other socket error are told apart: only the first is the end of the data.
// The owner releases it with close(), also from inside one of its callbacks.
// Each read lands in a buffer of the pool it was given, and that buffer itself is handed on.
// With useTls, the connection once up is encrypted (FtpTlsDataStream.h); the checks of who
// may connect stay as they are.

#include "common/core/SysResult.h"
#include "ftpclient/FtpTlsPolicy.h"
#include "ftpclient/ReceiveBuffer.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class FtpTlsDataStream;
class QSocketNotifier;
class QTcpServer;

class FtpDataConnection : public QObject {
    Q_OBJECT
public:
    // Reads into buffers of `buffers` (a pool of its own when none is given).
    explicit FtpDataConnection(std::shared_ptr<ReceiveBufferPool> buffers = {});
    ~FtpDataConnection() override;

    // Starts listening on localAddress (any free port) for a connection from allowedPeer.
    SysResult listen(const QHostAddress &localAddress, const QHostAddress &allowedPeer);
    quint16 port() const;
    // Active mode: a connection is waiting to be accepted (it may carry bytes already).
    bool hasWaitingPeer() const;
    // Encrypts the connection once it is up: called before listen or connectTo.
    void useTls(const FtpDataTls &tls) { tls_ = tls; }
    // Connects to peer:port; onAccepted once connected, onError when that fails (both from
    // the event loop, never from inside this call).
    void connectTo(const QHostAddress &peer, quint16 port);
    // Stops listening and closes the connection at once; no callback runs afterwards.
    void close();

    // The data connection is up (accepted or connected).
    std::function<void()> onAccepted;
    std::function<void(const QHostAddress &from)> onRefused;
    // The bytes of one read; the handle may be kept, and the buffer is reused once it goes.
    std::function<void(const ReceiveBuffer &piece)> onData;
    // The peer closed the connection in order and every byte has been delivered.
    std::function<void()> onEnd;
    // The connection failed (reset by the peer, or any other socket error).
    std::function<void(const QString &text)> onError;

private:
    friend class FtpDataListener;
    void incoming(int descriptor);
    void connected();
    void adopt(int descriptor);
    void adoptEncrypted(int descriptor);
    void readAvailable();
    void closeSocket();
    void fail(const QString &text);

    QPointer<QTcpServer> listener_;
    QPointer<QSocketNotifier> notifier_;
    int descriptor_ = -1;
    bool connecting_ = false;
    QHostAddress allowedPeer_;
    std::shared_ptr<ReceiveBufferPool> buffers_;
    std::optional<FtpDataTls> tls_;
    QPointer<FtpTlsDataStream> tlsStream_;
};
