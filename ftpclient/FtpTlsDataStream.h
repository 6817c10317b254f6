#pragma once

// The encrypted side of one data connection: takes over a connected socket, runs the TLS
// handshake as its client (whichever side opened the connection), resuming the control
// connection's TLS session, and hands the decrypted bytes on in buffers of the pool. Only
// the certificate the control connection accepted passes.
// The end of the data is the peer's close; whether the transfer is complete is what the
// server says on the encrypted control connection (a broken-off transfer is answered 426).

#include "ftpclient/FtpTlsPolicy.h"
#include "ftpclient/ReceiveBuffer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QSslSocket;

class FtpTlsDataStream : public QObject {
public:
    // Takes the connected descriptor (closed with the stream) and starts the handshake.
    FtpTlsDataStream(int descriptor, const FtpDataTls &tls,
                     std::shared_ptr<ReceiveBufferPool> buffers);
    ~FtpTlsDataStream() override;

    // Closes the connection at once; no callback runs afterwards.
    void close();

    std::function<void(const ReceiveBuffer &piece)> onData;
    std::function<void()> onEnd;
    std::function<void(const QString &text)> onError;

private:
    void readAvailable();
    void ended();
    void failed();

    QPointer<QSslSocket> socket_;
    QSslCertificate expected_;
    QString refusal_;
    bool encrypted_ = false;
    std::shared_ptr<ReceiveBufferPool> buffers_;
};
