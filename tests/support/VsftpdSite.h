#pragma once

// A real anonymous FTP site served by vsftpd on a free loopback port, with passive or active
// mode switched off, for the life of the object; in the clear, or requiring explicit TLS on
// the control and the data connections with its defaults for TLS otherwise (the data
// connections must resume the control connection's TLS session). vsftpd needs root:
// unavailableReason() says why it cannot run here, and tests skip with that text.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class VsftpdSite {
public:
    enum class Modes { PassiveOnly, ActiveOnly };

    // A certificate and its key (PEM files): TLS required. Empty: in the clear.
    struct Tls {
        QString certificateFile;
        QString keyFile;
    };

    explicit VsftpdSite(Modes modes, const Tls &tls = {});
    ~VsftpdSite();
    VsftpdSite(const VsftpdSite &) = delete;
    VsftpdSite &operator=(const VsftpdSite &) = delete;

    // Empty when vsftpd can run here.
    static QString unavailableReason();

    bool isRunning() const { return port_ > 0; }
    QString startError() const { return startError_; }
    // "127.0.0.1:<port>".
    QString hostName() const;
    // Writes a file readable by the anonymous user below the served root.
    void addFile(const QString &name, const QByteArray &content) const;

private:
    bool startOn(quint16 port, Modes modes, const Tls &tls);
    void stop();

    QTemporaryDir dir_;
    QProcess server_;
    quint16 port_ = 0;
    QString startError_;
};
