#pragma once

// The certificates of the encrypted-session tests, made once per test program with openssl
// (scripts/test-certificates.sh): a CA, and server certificates issued by it for 127.0.0.1
// and for the name localhost, an expired one, one for another host, and a self-signed one.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TestCertificates {
public:
    enum class Kind { Address, Name, Expired, OtherHost, SelfSigned };

    // Made at the first call; they live until the program ends.
    static const TestCertificates &shared();

    bool isReady() const { return ready_; }
    QString error() const { return error_; }
    // The CA's PEM file, as tls_ca_file names it.
    QString caFile() const;
    QString certificateFile(Kind kind) const;
    QString keyFile(Kind kind) const;
    // The arguments that make the test FTP site (scripts/ftp_site.py) serve this certificate.
    QStringList siteArguments(Kind kind) const;
    // The certificate's SHA-256 fingerprint as openssl prints it (AB:CD:...).
    QString fingerprint(Kind kind) const;

private:
    TestCertificates();
    QString path(Kind kind, const char *suffix) const;

    QTemporaryDir dir_;
    bool ready_ = false;
    QString error_;
};
