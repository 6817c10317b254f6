#pragma once

// A real anonymous FTP site for tests: pyftpdlib serving a temporary directory on a free
// loopback port, for the life of the object; in the clear, or with explicit TLS.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FtpSite {
public:
    // extraArguments go to scripts/ftp_site.py (--tls-cert FILE --tls-key FILE: explicit TLS).
    explicit FtpSite(const QStringList &extraArguments = {});
    ~FtpSite();
    FtpSite(const FtpSite &) = delete;
    FtpSite &operator=(const FtpSite &) = delete;

    bool isRunning() const { return port_ > 0; }
    quint16 port() const { return port_; }
    // The served directory, and a file or subdirectory inside it.
    QString root() const { return dir_.path(); }
    QString pathOf(const QString &relative) const { return dir_.filePath(relative); }
    // Writes a file of the given content below the root (parent directories made).
    QString addFile(const QString &relative, const QByteArray &content) const;
    // "127.0.0.1:<port>" and that followed by a directory, as a site entry.
    QString hostName() const;
    QString siteEntry(const QString &directory) const;
    // What the server logged so far (its standard error).
    QString log();

private:
    QTemporaryDir dir_;
    QProcess server_;
    quint16 port_ = 0;
};
