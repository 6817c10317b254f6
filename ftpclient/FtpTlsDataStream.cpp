#include "ftpclient/FtpTlsDataStream.h"

#include "ftpclient/ReleaseLater.h"

#include <QCoreApplication>
#include <QSslSocket>

#include <unistd.h>

namespace {
// What the socket holds between two reads: memory stays bounded however fast the server
// sends, and the socket's buffers stay small enough to be reused rather than mapped and
// unmapped on each read (a 1 MiB bound cost a third more CPU time per GiB).
constexpr qint64 kReadBufferBytes = 64 * 1024;
} // namespace

FtpTlsDataStream::FtpTlsDataStream(int descriptor, const FtpDataTls &tls,
                                   std::shared_ptr<ReceiveBufferPool> buffers)
    : expected_(tls.certificate)
    , buffers_(std::move(buffers)) {
    socket_ = new QSslSocket;
    if (!socket_->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        const QString text = socket_->errorString();
        releaseLater(socket_);
        QMetaObject::invokeMethod(
            this, [this, text] { onError ? onError(text) : void(); }, Qt::QueuedConnection);
        return;
    }
    socket_->setReadBufferSize(kReadBufferBytes);
    socket_->setSslConfiguration(tls.configuration);
    socket_->setPeerVerifyName(tls.peerName);
    connect(socket_, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        // The data connection speaks to the server the control connection trusted.
        if (!expected_.isNull() && socket_->peerCertificate() == expected_) {
            socket_->ignoreSslErrors(errors);
            return;
        }
        refusal_ =
            QCoreApplication::translate(
                "FtpTlsDataStream", "the data connection's certificate (SHA-256 %1) is not the one "
                                    "the control connection accepted")
                .arg(certificateFingerprint(socket_->peerCertificate()));
    });
    connect(socket_, &QSslSocket::encrypted, this, [this] {
        encrypted_ = true;
        if (socket_->peerCertificate() != expected_) {
            refusal_ =
                QCoreApplication::translate(
                    "FtpTlsDataStream", "the data connection's certificate (SHA-256 %1) is not the "
                                        "one the control connection accepted")
                    .arg(certificateFingerprint(socket_->peerCertificate()));
            failed();
        }
    });
    connect(socket_, &QSslSocket::readyRead, this, &FtpTlsDataStream::readAvailable);
    connect(socket_, &QSslSocket::disconnected, this, &FtpTlsDataStream::ended);
    connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The peer's close_notify is reported as RemoteHostClosedError, and no disconnected
        // follows: the server waits for this side to close before it answers the transfer.
        if (error == QAbstractSocket::RemoteHostClosedError && encrypted_)
            return ended();
        failed();
    });
    socket_->startClientEncryption();
}

FtpTlsDataStream::~FtpTlsDataStream() {
    close();
}

void FtpTlsDataStream::close() {
    releaseLater(socket_);
}

void FtpTlsDataStream::readAvailable() {
    while (socket_ && socket_->bytesAvailable() > 0) {
        ReceiveBuffer piece = buffers_->take();
        const qint64 got = socket_->read(piece.room(), piece.capacity());
        if (got <= 0)
            return;
        piece.setSize(got);
        if (onData)
            onData(piece);
    }
}

void FtpTlsDataStream::ended() {
    if (!socket_)
        return;
    if (!encrypted_)
        return failed();
    readAvailable();
    if (!socket_)
        return;
    close();
    if (onEnd)
        onEnd();
}

void FtpTlsDataStream::failed() {
    if (!socket_)
        return;
    QString text = refusal_.isEmpty() ? socket_->errorString() : refusal_;
    if (!encrypted_)
        text =
            QCoreApplication::translate("FtpTlsDataStream", "TLS handshake failed: %1").arg(text);
    close();
    if (onError)
        onError(text);
}
