/*
 * Sets up the socket of one transfer, by listening or by connecting, and passes what arrives to
 * the owner's callbacks. Both ways meet in adopt, which either watches the plain descriptor with a
 * read notifier or gives it to a TLS stream whose callbacks are forwarded. descriptor_, notifier_
 * and connecting_ describe the plain socket and are reset together by closeSocket. The socket or
 * stream is let go before onEnd or onError runs, so the callback finds the object ready for
 * another use.
 */
#include "ftpclient/FtpDataConnection.h"

#include "ftpclient/FtpTlsDataStream.h"
#include "ftpclient/ReleaseLater.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Reads per wake-up: a fast sender cannot keep the event loop from other work.
constexpr int kReadsPerWakeup = 16;

// When the lookup fails, for instance because the peer is already gone, the null address returned
// does not match a real allowed peer, and incoming refuses the connection.
QHostAddress peerOf(int descriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr *>(&peer));
}

// The socket address of host:port, with its length; nothing for an address of no family.
std::optional<std::pair<sockaddr_storage, socklen_t>> socketAddress(const QHostAddress &host,
                                                                    quint16 port) {
    sockaddr_storage address{};
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(host.toIPv4Address());
        return std::pair{address, socklen_t(sizeof(sockaddr_in))};
    }
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        // toIPv6Address gives the bytes in network order already, so they are copied as they are,
        // while the IPv4 number above is in host order and needs htonl.
        std::memcpy(&v6->sin6_addr, bytes.c, sizeof bytes.c);
        v6->sin6_scope_id = host.scopeId().toUInt();
        return std::pair{address, socklen_t(sizeof(sockaddr_in6))};
    }
    return std::nullopt;
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Hands each accepted socket's descriptor to its connection instead of queueing a QTcpSocket.
class FtpDataListener : public QTcpServer {
public:
    explicit FtpDataListener(FtpDataConnection *owner)
        : owner_(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        // Overriding incomingConnection makes this code responsible for the descriptor. owner_
        // turns null when the connection object is destroyed, and a descriptor nobody takes has to
        // be closed here or it would leak.
        if (owner_)
            owner_->incoming(static_cast<int>(descriptor));
        else
            ::close(static_cast<int>(descriptor));
    }

private:
    QPointer<FtpDataConnection> owner_;
};

// A null pool is replaced by a new one, so readAvailable can use buffers_ without a check.
FtpDataConnection::FtpDataConnection(std::shared_ptr<ReceiveBufferPool> buffers)
    : buffers_(buffers ? std::move(buffers) : std::make_shared<ReceiveBufferPool>()) {}

FtpDataConnection::~FtpDataConnection() {
    close();
}

SysResult FtpDataConnection::listen(const QHostAddress &localAddress,
                                    const QHostAddress &allowedPeer) {
    close();
    allowedPeer_ = allowedPeer;
    listener_ = new FtpDataListener(this);
    listener_->setParent(nullptr);
    // Port 0 lets the system pick a free port; port() reports which one it was, for the command
    // sent to the server.
    if (!listener_->listen(localAddress, 0)) {
        // The text is copied out before the listener that holds it is released.
        const SysResult failure = SysResult::failure(listener_->errorString());
        releaseLater(listener_);
        return failure;
    }
    return {};
}

quint16 FtpDataConnection::port() const {
    return listener_ ? listener_->serverPort() : 0;
}

bool FtpDataConnection::hasWaitingPeer() const {
    if (!listener_ || !listener_->isListening())
        return false;
    // A listening socket polls as readable while a connection waits in its queue. The zero timeout
    // makes this a look that neither blocks nor accepts.
    pollfd waiting{static_cast<int>(listener_->socketDescriptor()), POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0;
}

void FtpDataConnection::close() {
    releaseLater(listener_);
    releaseLater(tlsStream_);
    closeSocket();
}

void FtpDataConnection::connectTo(const QHostAddress &peer, quint16 port) {
    close();
    const auto address = socketAddress(peer, port);
    const int descriptor =
        address ? ::socket(address->first.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)
                : -1;
    if (descriptor < 0) {
        // The text is made now because errno may have changed by the time the queued call runs.
        // Without an address no system call was made, so errno would say nothing about the cause.
        const QString text =
            address ? errnoText(errno)
                    : QCoreApplication::translate("FtpDataConnection", "Invalid address");
        QTimer::singleShot(0, this, [this, text] { fail(text); });
        return;
    }
    // Stored before connect is tried, so that closeSocket finds and closes the descriptor
    // whichever way the attempt ends.
    descriptor_ = descriptor;
    connecting_ = true;
    // A non-blocking connect normally reports EINPROGRESS. If it succeeds at once, the socket is
    // writable already and takes the same path through the notifier.
    if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&address->first),
                  address->second) != 0 &&
        errno != EINPROGRESS) {
        const QString text = errnoText(errno);
        QTimer::singleShot(0, this, [this, text] { fail(text); });
        return;
    }
    // Writable once the connection is made or has failed.
    notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Write);
    connect(notifier_, &QSocketNotifier::activated, this, &FtpDataConnection::connected);
}

void FtpDataConnection::connected() {
    int error = 0;
    socklen_t length = sizeof error;
    // Being writable does not tell success from failure; SO_ERROR holds the outcome of the
    // connect, 0 when it succeeded.
    if (::getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    if (error != 0)
        return fail(errnoText(error));
    const int descriptor = descriptor_;
    // A connected socket stays writable, so the notifier would fire again and again if left
    // enabled. It is deleted later because this slot runs from its own signal.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    // The members are cleared before the hand-over: adopt sets descriptor_ again for a plain
    // socket, and for an encrypted one it must stay -1 so that closeSocket does not close what the
    // stream is using.
    descriptor_ = -1;
    connecting_ = false;
    adopt(descriptor);
}

void FtpDataConnection::fail(const QString &text) {
    // Closed before the callback, so that a new connection started from inside onError is not torn
    // down on return.
    closeSocket();
    if (onError)
        onError(text);
}

void FtpDataConnection::closeSocket() {
    // The notifier is stopped before the descriptor is closed, as the system may give the same
    // number to another file at once. deleteLater is needed because this can run inside the
    // notifier's own signal.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    connecting_ = false;
}

void FtpDataConnection::incoming(int descriptor) {
    const QHostAddress from = peerOf(descriptor);
    if (descriptor_ >= 0 || connecting_ ||
        !from.isEqual(allowedPeer_, QHostAddress::TolerantConversion)) {
        ::close(descriptor);
        if (onRefused)
            onRefused(from);
        return;
    }
    // One connection per transfer: nobody else gets in from now on.
    releaseLater(listener_);
    adopt(descriptor);
}

// Takes over a connected socket from either mode. It has to be non-blocking, because readAvailable
// reads on until recv finds nothing more and would otherwise hang the event loop.
void FtpDataConnection::adopt(int descriptor) {
    if (tls_)
        return adoptEncrypted(descriptor);
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    descriptor_ = descriptor;
    notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &FtpDataConnection::readAvailable);
    // The callback may call close(), which sets descriptor_ to -1; that is why it is tested again
    // before reading.
    if (onAccepted)
        onAccepted();
    // Bytes, or the end, may already be waiting; read them without waiting for the notifier.
    if (descriptor_ >= 0)
        readAvailable();
}

// Relies on tls_ being set, which adopt has checked. descriptor_ and notifier_ stay unset, so the
// plain read path remains idle.
void FtpDataConnection::adoptEncrypted(int descriptor) {
    tlsStream_ = new FtpTlsDataStream(descriptor, *tls_, buffers_);
    tlsStream_->onData = [this](const ReceiveBuffer &piece) {
        if (onData)
            onData(piece);
    };
    // The stream is still running this callback, so it is released later instead of being deleted
    // on the spot.
    tlsStream_->onEnd = [this] {
        releaseLater(tlsStream_);
        if (onEnd)
            onEnd();
    };
    tlsStream_->onError = [this](const QString &text) {
        releaseLater(tlsStream_);
        if (onError)
            onError(text);
    };
    if (onAccepted)
        onAccepted();
}

void FtpDataConnection::readAvailable() {
    // descriptor_ is tested on each round because onData may close the connection. When the rounds
    // are used up with bytes left, the notifier fires again, since it reports a state and not a
    // change.
    for (int reads = 0; reads < kReadsPerWakeup && descriptor_ >= 0; ++reads) {
        // Each read takes its own buffer, as the receiver of the previous one may still hold it.
        ReceiveBuffer piece = buffers_->take();
        const ssize_t got =
            ::recv(descriptor_, piece.room(), static_cast<size_t>(piece.capacity()), 0);
        if (got > 0) {
            piece.setSize(got);
            if (onData)
                onData(piece);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Read before closeSocket, whose system calls can overwrite errno.
        const QString error = got == 0 ? QString() : QString::fromLocal8Bit(std::strerror(errno));
        closeSocket();
        if (got == 0) {
            if (onEnd)
                onEnd();
        } else if (onError) {
            onError(error);
        }
        return;
    }
}
