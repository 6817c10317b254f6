#pragma once

// What an encrypted FTP session trusts, and what it tells about it. The server's
// certificate is verified against the system's CAs for the site's host name (an IP address
// against the certificate's IP entries), or against the CAs of a PEM file instead; a
// certificate whose SHA-256 fingerprint is pinned is trusted as it is, whatever its chain,
// names and dates say, and once fingerprints are pinned only such a certificate is. A
// certificate that is not trusted ends the session: the refusal says why, gives its
// fingerprint and the setting that would pin it.
//
// The data connections accept exactly the certificate the control connection accepted, and
// resume its TLS session (servers may insist on that).

#include "common/core/SysResult.h"
#include "common/core/TlsSettings.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

class QSslSocket;

// The encryption a TFtpClient request uses.
struct FtpTlsOptions {
    FtpTlsMode mode = FtpTlsMode::Off;
    QList<QByteArray> fingerprints; // SHA-256 digests; any one trusts its certificate
    QString caFile;                 // PEM file whose CAs replace the system's; empty: none
};

// What the data connections need: the control connection's configuration with its session,
// and the certificate it accepted.
struct FtpDataTls {
    QSslConfiguration configuration;
    QString peerName;
    QSslCertificate certificate;
};

class FtpTlsPolicy {
public:
    FtpTlsPolicy() = default;
    FtpTlsPolicy(const FtpTlsOptions &options, const QString &peerName);

    // The control connection's configuration: the peer verified, TLS 1.2 or later, the
    // session kept for the data connections. Says why when the CA file cannot be used.
    SysValue<QSslConfiguration> controlConfiguration() const;
    QString peerName() const { return peerName_; }

    // The errors of a handshake that the certificate may pass with: all of them when its
    // fingerprint is pinned, none otherwise.
    QList<QSslError> errorsToIgnore(const QSslCertificate &leaf,
                                    const QList<QSslError> &errors) const;
    // After a handshake without errors: empty when the certificate is trusted, else why not
    // (fingerprints are pinned and it matches none).
    QString refusalAfterHandshake(const QSslCertificate &leaf) const;
    // Why a certificate with these verification errors is not trusted, its fingerprint and
    // how to pin it.
    QString refusal(const QSslCertificate &leaf, const QList<QSslError> &errors) const;
    // The log's line on what protects the session, once the handshake is done.
    QString protectionLine(const QSslSocket &socket) const;

    bool isPinned(const QSslCertificate &leaf) const;

private:
    FtpTlsOptions options_;
    QString peerName_;
};

// The SHA-256 fingerprint of a certificate, as openssl prints it.
QString certificateFingerprint(const QSslCertificate &certificate);
