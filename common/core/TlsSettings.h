#pragma once

// The values of the encryption settings as text: the mode of an FTP session's encryption
// and the SHA-256 fingerprints of pinned certificates, as openssl prints them
// ("openssl x509 -noout -fingerprint -sha256": "sha256 Fingerprint=AB:CD:..."), with or
// without the colons, in any case.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

enum class FtpTlsMode {
    Auto,    // encrypt when the server offers it, else go on in the clear and say so
    Require, // a server that does not encrypt ends the session before the login
    Off,     // never encrypt; no FEAT before the login
};

// "auto", "require" or "off" in any case; nothing for another text.
std::optional<FtpTlsMode> parseFtpTlsMode(const QString &text);

// One fingerprint: 32 bytes written as 64 hex digits, in pairs with or without colons, any
// case; an optional "sha256 Fingerprint=" (any case) in front. Nothing for another text.
std::optional<QByteArray> parseTlsFingerprint(QStringView text);
// A comma-separated list of fingerprints (blanks around each dropped, empty ones skipped);
// the first text that is not one when there is one, in `bad`.
std::optional<QList<QByteArray>> parseTlsFingerprints(const QString &text, QString *bad = nullptr);
// A fingerprint as openssl prints it: upper-case hex pairs joined by colons.
QString formatTlsFingerprint(const QByteArray &digest);
