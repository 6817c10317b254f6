/*
 * Builds the control connection's TLS configuration and judges the server's certificate, by its CA
 * chain when no fingerprint is pinned and by its SHA-256 digest once one is. controlConfiguration
 * is needed before the handshake; errorsToIgnore and refusal then deal with reported errors, and
 * refusalAfterHandshake with a handshake that had none. These verdicts all rest on isPinned. An
 * empty refusal means that the certificate is accepted, any other text is the message for the
 * user. Options and peer name are only read after construction.
 */
#include "ftpclient/FtpTlsPolicy.h"

#include "common/core/TrustedFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSslCipher>
#include <QSslSocket>

#include <algorithm>

namespace {

// A bundle of CAs is kilobytes; a file far larger is not one.
constexpr qsizetype kMaxCaFileBytes = 4 * 1024 * 1024;

// The names a certificate is valid for: its DNS and IP entries, else its common name.
QString namesOf(const QSslCertificate &leaf) {
    QStringList names;
    const auto alternatives = leaf.subjectAlternativeNames();
    for (auto entry = alternatives.cbegin(); entry != alternatives.cend(); ++entry)
        names.append(entry.value());
    // The common name is used only when the certificate has no alternative names at all.
    if (names.isEmpty())
        names = leaf.subjectInfo(QSslCertificate::CommonName);
    return names.join(QStringLiteral(", "));
}

// One reason in words, the same once for errors that say the same.
QString reasonOf(const QSslError &error, const QSslCertificate &leaf, const QString &peerName) {
    // Several error codes share one text on purpose: refusal compares the texts to drop repeats,
    // so a change of wording in one case must cover its whole group.
    switch (error.error()) {
    case QSslError::CertificateExpired:
        return QCoreApplication::translate("FtpTlsPolicy", "it expired on %1")
            .arg(leaf.expiryDate().toString(Qt::ISODate));
    case QSslError::CertificateNotYetValid:
        return QCoreApplication::translate("FtpTlsPolicy", "it is not valid before %1")
            .arg(leaf.effectiveDate().toString(Qt::ISODate));
    case QSslError::HostNameMismatch:
        return QCoreApplication::translate("FtpTlsPolicy", "it is for another host (%1), not %2")
            .arg(namesOf(leaf), peerName);
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QCoreApplication::translate("FtpTlsPolicy", "it is self-signed");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QCoreApplication::translate("FtpTlsPolicy", "its issuer is unknown (%1)")
            .arg(leaf.issuerDisplayName());
    // Errors without wording of their own still give a reason, in Qt's words.
    default:
        return error.errorString();
    }
}

QString protocolName(QSsl::SslProtocol protocol) {
    switch (protocol) {
    case QSsl::TlsV1_2:
        return QStringLiteral("TLS 1.2");
    case QSsl::TlsV1_3:
        return QStringLiteral("TLS 1.3");
    default:
        return QStringLiteral("TLS");
    }
}

} // namespace

// This text is for display. isPinned compares the raw digest, so the pinned list must hold raw
// digests and not this form.
QString certificateFingerprint(const QSslCertificate &certificate) {
    return formatTlsFingerprint(certificate.digest(QCryptographicHash::Sha256));
}

FtpTlsPolicy::FtpTlsPolicy(const FtpTlsOptions &options, const QString &peerName)
    : options_(options)
    , peerName_(peerName) {}

SysValue<QSslConfiguration> FtpTlsPolicy::controlConfiguration() const {
    // The default configuration brings the system's CAs, which stay in force unless a CA file is
    // set.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Qt disables session persistence by default. Without this line the configuration would hold
    // no session ticket for the data connections to resume from.
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    if (!options_.caFile.isEmpty()) {
        // The CAs decide whom the session trusts, so the file is read only when nobody but
        // the user or root may have written it or the directories above it.
        const SysValue<QByteArray> pem = TrustedFiles::read(options_.caFile, kMaxCaFileBytes);
        // A CA file that cannot be read is a failure, not a reason to fall back to the system's
        // CAs, which the user meant to replace.
        if (!pem)
            return SysResult::failure(
                QCoreApplication::translate("FtpTlsPolicy",
                                            "The CA file %1 (tls_ca_file) cannot be read: %2.")
                    .arg(options_.caFile, pem.errorText()));
        const QList<QSslCertificate> cas = QSslCertificate::fromData(*pem, QSsl::Pem);
        // Data without a certificate gives an empty list, not an error. Passed on, it would leave
        // no CA to verify against, and the handshake would fail without naming the file.
        if (cas.isEmpty())
            return SysResult::failure(
                QCoreApplication::translate(
                    "FtpTlsPolicy", "The CA file %1 (tls_ca_file) holds no PEM certificate.")
                    .arg(options_.caFile));
        // This replaces the list: a certificate issued by a system CA no longer verifies unless
        // that CA is in the file too.
        configuration.setCaCertificates(cas);
    }
    return configuration;
}

bool FtpTlsPolicy::isPinned(const QSslCertificate &leaf) const {
    // A null certificate has nothing to identify it, so it never counts as pinned.
    return !leaf.isNull() &&
           options_.fingerprints.contains(leaf.digest(QCryptographicHash::Sha256));
}

QList<QSslError> FtpTlsPolicy::errorsToIgnore(const QSslCertificate &leaf,
                                              const QList<QSslError> &errors) const {
    // All or nothing: a pinned certificate that is both expired and self-signed gets both errors
    // back, and any other gets an empty list, so the handshake fails on them.
    return isPinned(leaf) ? errors : QList<QSslError>();
}

QString FtpTlsPolicy::refusalAfterHandshake(const QSslCertificate &leaf) const {
    // Without pins, a handshake free of errors is proof enough. With pins, a certificate that its
    // CA vouches for is still refused unless its digest is listed.
    if (options_.fingerprints.isEmpty() || isPinned(leaf))
        return {};
    return QCoreApplication::translate(
               "FtpTlsPolicy",
               "The server's certificate does not match the pinned fingerprint (tls_fingerprint); "
               "the session ends before the login. Its SHA-256 fingerprint is %1: if the server "
               "has changed its certificate, add it to tls_fingerprint (or "
               "MWUPD_TLS_FINGERPRINT).")
        .arg(certificateFingerprint(leaf));
}

// A pinned certificate gives an empty text even with errors. A null one with errors goes on to the
// reasons below although pins are set, as it has no fingerprint to compare or show.
QString FtpTlsPolicy::refusal(const QSslCertificate &leaf, const QList<QSslError> &errors) const {
    // Once fingerprints are pinned, only a pinned certificate passes, whatever else it fails.
    if (errors.isEmpty() || (!options_.fingerprints.isEmpty() && !leaf.isNull()))
        return refusalAfterHandshake(leaf);
    QStringList reasons;
    for (const QSslError &error : errors) {
        const QString reason = reasonOf(error, leaf, peerName_);
        // A missing CA can raise two issuer errors for the same certificate; both read "its issuer
        // is unknown", and the user sees it once.
        if (!reasons.contains(reason))
            reasons.append(reason);
    }
    // With no certificate there is no fingerprint to give, so the advice on pinning is left out.
    if (leaf.isNull())
        return QCoreApplication::translate("FtpTlsPolicy",
                                           "The server's certificate is not trusted: %1. The "
                                           "session ends before the login.")
            .arg(reasons.join(QStringLiteral("; ")));
    const QString fingerprint = certificateFingerprint(leaf);
    // Both values go into a single arg call, which replaces the markers in one pass: a "%2" inside
    // a name taken from the certificate stays as it is. The fingerprint fills both places of %2.
    return QCoreApplication::translate(
               "FtpTlsPolicy",
               "The server's certificate is not trusted: %1. The session ends before the login. "
               "Its SHA-256 fingerprint is %2; to trust this certificate, set tls_fingerprint = "
               "%2 (or MWUPD_TLS_FINGERPRINT), or name its CA's PEM file in tls_ca_file.")
        .arg(reasons.join(QStringLiteral("; ")), fingerprint);
}

// Call it only after the handshake and after refusalAfterHandshake has returned an empty text. The
// second message takes a certificate that is not pinned as verified by its issuer, without
// checking that again.
QString FtpTlsPolicy::protectionLine(const QSslSocket &socket) const {
    const QSslCipher cipher = socket.sessionCipher();
    const QSslCertificate leaf = socket.peerCertificate();
    const QString protocol = protocolName(socket.sessionProtocol());
    if (isPinned(leaf))
        return QCoreApplication::translate(
                   "FtpTlsPolicy",
                   "Encrypted with %1 (%2); the certificate of %3 matches the pinned fingerprint "
                   "%4.")
            .arg(protocol, cipher.name(), peerName_, certificateFingerprint(leaf));
    return QCoreApplication::translate(
               "FtpTlsPolicy",
               "Encrypted with %1 (%2); the certificate of %3 is verified by its issuer %4.")
        .arg(protocol, cipher.name(), peerName_, leaf.issuerDisplayName());
}
