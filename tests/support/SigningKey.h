#pragma once

// A minisign key pair made for one test (Debian's minisign tool, unencrypted secret key),
// to sign fixtures the way an update publisher does.

#include <QString>
#include <QTemporaryDir>

class SigningKey {
public:
    SigningKey();
    bool isValid() const { return !publicKey_.isEmpty(); }
    // The base64 line of the public key, as the trusted-key setting takes it.
    QString publicKey() const { return publicKey_; }
    // Writes file + ".minisig"; the trusted comment is minisign's default unless given.
    bool sign(const QString &file, const QString &trustedComment = QString()) const;

private:
    QTemporaryDir dir_;
    QString publicKey_;
};
