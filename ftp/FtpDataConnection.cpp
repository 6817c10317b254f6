/*
 * Carries one transfer's bytes from a TCP socket to the owner's callbacks. Both ways of getting a
 * socket, accepting one from the listener or connecting out, end in adopt(), which wires the
 * signals and starts reading; peerClosed() or socketFailed() then ends the transfer. A callback
 * may call close(), so the socket pointers are tested again after calling out.
 */
#include "FtpDataConnection.h"

#include "FtpRelease.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr qsizetype kChunkSize = 256 * 1024;
// Bounds what the socket buffers ahead of the consumer, whatever the file's size.
constexpr qint64 kSocketBufferSize = 1024 * 1024;

} // namespace

FtpDataConnection::FtpDataConnection() = default;

FtpDataConnection::~FtpDataConnection() {
    close();
}

bool FtpDataConnection::listen(const QHostAddress &localAddress, const QHostAddress &allowedPeer) {
    close();
    allowedPeer_ = allowedPeer;
    listener_ = new QTcpServer;
    listener_->setMaxPendingConnections(4);
    connect(listener_, &QTcpServer::newConnection, this, &FtpDataConnection::acceptPending);
    if (!listener_->listen(localAddress, 0)) {
        listenError_ = listener_->errorString();
        releaseLater(listener_);
        return false;
    }
    return true;
}

quint16 FtpDataConnection::port() const {
    return listener_ ? listener_->serverPort() : 0;
}

void FtpDataConnection::close() {
    releaseLater(listener_);
    releaseLater(connecting_);
    releaseLater(socket_);
}

void FtpDataConnection::connectTo(const QHostAddress &peer, quint16 port) {
    close();
    auto *socket = new QTcpSocket;
    connecting_ = socket;
    // connecting_ is handed over and both lambdas are disconnected before adopt(), so a later
    // socket error reaches socketFailed() alone.
    connect(socket, &QTcpSocket::connected, this, [this] {
        QTcpSocket *connected = connecting_;
        connecting_ = nullptr;
        connected->disconnect(this);
        adopt(connected);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this] {
        if (!connecting_)
            return;
        const QString text = connecting_->errorString();
        releaseLater(connecting_);
        if (onError)
            onError(text);
    });
    socket->connectToHost(peer, port);
}

void FtpDataConnection::acceptPending() {
    while (listener_ && listener_->hasPendingConnections()) {
        QTcpSocket *incoming = listener_->nextPendingConnection();
        // TolerantConversion lets an IPv4 peer match its IPv4-mapped IPv6 form, as a dual-stack
        // listener reports it.
        if (socket_ ||
            !incoming->peerAddress().isEqual(allowedPeer_, QHostAddress::TolerantConversion)) {
            // Read before abort(), which clears the socket's peer address.
            const QHostAddress from = incoming->peerAddress();
            incoming->abort();
            incoming->deleteLater();
            if (onRefused)
                onRefused(from);
            continue;
        }
        // The socket is a child of the listener and would be deleted with it.
        incoming->setParent(nullptr);
        // One connection per transfer: nobody else gets in from now on.
        releaseLater(listener_);
        adopt(incoming);
        return;
    }
}

void FtpDataConnection::adopt(QTcpSocket *socket) {
    socket_ = socket;
    socket_->setReadBufferSize(kSocketBufferSize);
    chunk_.resize(kChunkSize);
    connect(socket_, &QTcpSocket::readyRead, this, &FtpDataConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, &FtpDataConnection::peerClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, &FtpDataConnection::socketFailed);
    if (onAccepted)
        onAccepted();
    // Bytes may already be waiting; read them without waiting for the next signal.
    if (socket_)
        readAvailable();
    // A peer that closed before the signals were connected causes no further disconnected signal,
    // so the end is handled here.
    if (socket_ && socket_->state() != QAbstractSocket::ConnectedState)
        peerClosed();
}

void FtpDataConnection::readAvailable() {
    while (socket_) {
        const qint64 got = socket_->read(chunk_.data(), chunk_.size());
        if (got <= 0)
            break;
        // chunk_ is overwritten by the next read, so the consumer has these bytes only during the
        // call.
        if (onData)
            onData(chunk_.constData(), got);
    }
}

void FtpDataConnection::peerClosed() {
    // Bytes can still be buffered when the peer closes; they go out before onEnd, and onData may
    // have closed the socket meanwhile.
    readAvailable();
    if (!socket_ || ended_)
        return;
    ended_ = true;
    releaseLater(socket_);
    if (onEnd)
        onEnd();
}

void FtpDataConnection::socketFailed() {
    // A close by the peer is a normal end here and is left to peerClosed().
    if (!socket_ || socket_->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString text = socket_->errorString();
    releaseLater(socket_);
    if (onError)
        onError(text);
}
