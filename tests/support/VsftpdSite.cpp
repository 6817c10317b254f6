/*
 * Runs vsftpd as a child process on a loopback port, with a configuration written for it. The
 * constructor checks the preconditions, prepares the directories and tries up to five ports. For
 * each one startOn() writes the settings, starts the process and probes the port until it accepts
 * a connection. The configuration and the served tree lie in one temporary directory. port_
 * becomes nonzero only after a successful start, which is what isRunning() tests.
 */
#include "tests/support/VsftpdSite.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <unistd.h>

namespace {

QString vsftpdProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("vsftpd"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Listening on port 0 lets the system pick a free one. The probe closes on return, which frees the
// number for vsftpd but also for other processes. 0 means that listening failed.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// The served tree and vsftpd's empty secure_chroot_dir must be root's and readable by the
// anonymous user, who must not be able to write the root.
void makeReadable(const QString &path, bool directory) {
    // Gives 0755 for a directory and 0644 for a file; without the execute bits the anonymous user
    // could not enter a directory.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther |
                                    (directory ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                               : QFile::Permissions()));
}

} // namespace

QString VsftpdSite::unavailableReason() {
    if (geteuid() != 0)
        return QStringLiteral("vsftpd needs root; these tests run as uid %1").arg(geteuid());
    return QString();
}

VsftpdSite::VsftpdSite(Modes modes, const Tls &tls) {
    if (!unavailableReason().isEmpty()) {
        startError_ = unavailableReason();
        return;
    }
    if (vsftpdProgram().isEmpty()) {
        startError_ = QStringLiteral("vsftpd is not installed");
        return;
    }
    for (const char *sub : {"root", "empty"}) {
        QDir(dir_.path()).mkdir(QLatin1String(sub));
        makeReadable(dir_.filePath(QLatin1String(sub)), true);
    }
    // QTemporaryDir creates its directory for the owner alone, which would bar the anonymous user
    // from the root below it.
    makeReadable(dir_.path(), true);
    // The free port may be taken before vsftpd binds it: then try another.
    for (int attempt = 0; attempt < 5 && !isRunning(); ++attempt) {
        // An earlier failed attempt leaves its text in startError_ even when a later one succeeds,
        // so success is read from isRunning().
        if (const quint16 port = freeLoopbackPort(); port && startOn(port, modes, tls))
            port_ = port;
    }
}

VsftpdSite::~VsftpdSite() {
    stop();
}

bool VsftpdSite::startOn(quint16 port, Modes modes, const Tls &tls) {
    const bool passive = modes == Modes::PassiveOnly;
    // background=NO keeps vsftpd a direct child of server_, so that stop() can end it and the
    // start loop notices when it exits.
    QString config =
        QStringLiteral("listen=YES\n"
                       "listen_ipv6=NO\n"
                       "listen_address=127.0.0.1\n"
                       "listen_port=%1\n"
                       "background=NO\n"
                       "anonymous_enable=YES\n"
                       "no_anon_password=YES\n"
                       "anon_root=%2\n"
                       "local_enable=NO\n"
                       "write_enable=NO\n"
                       "pasv_enable=%3\n"
                       "port_enable=%4\n"
                       "connect_from_port_20=NO\n"
                       "use_sendfile=YES\n"
                       "secure_chroot_dir=%5\n"
                       "seccomp_sandbox=NO\n"
                       "xferlog_enable=NO\n")
            .arg(port)
            .arg(dir_.filePath(QStringLiteral("root")), QLatin1String(passive ? "YES" : "NO"),
                 QLatin1String(passive ? "NO" : "YES"), dir_.filePath(QStringLiteral("empty")));
    if (!tls.certificateFile.isEmpty())
        config += QStringLiteral("ssl_enable=YES\n"
                                 "allow_anon_ssl=YES\n"
                                 "force_anon_logins_ssl=YES\n"
                                 "force_anon_data_ssl=YES\n"
                                 "rsa_cert_file=%1\n"
                                 "rsa_private_key_file=%2\n")
                      .arg(tls.certificateFile, tls.keyFile);
    const QString configPath = dir_.filePath(QStringLiteral("vsftpd.conf"));
    if (!writeFile(configPath, config.toUtf8())) {
        startError_ = QStringLiteral("cannot write ") + configPath;
        return false;
    }
    server_.setProgram(vsftpdProgram());
    server_.setArguments({configPath});
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.start();
    if (!server_.waitForStarted(10000)) {
        startError_ = server_.errorString();
        return false;
    }
    // Ready once it accepts a connection; a process that has ended could not bind.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(1000)) {
            probe.abort();
            return true;
        }
        // A refused connection fails at once, so this wait also spaces the probes about 50 ms
        // apart. It returns true when vsftpd exits, which ends the loop before the deadline.
        if (server_.waitForFinished(50))
            break;
    }
    startError_ = QStringLiteral("vsftpd did not start: ") +
                  QString::fromLocal8Bit(server_.readAll()).trimmed();
    // After a timeout vsftpd may still be running, and server_ must be idle before the next
    // attempt can start it.
    stop();
    return false;
}

// Allows 5 seconds for an orderly end before killing. The destructor calls this while dir_ still
// exists, so the process is stopped before its files are removed.
void VsftpdSite::stop() {
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

QString VsftpdSite::hostName() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

void VsftpdSite::addFile(const QString &name, const QByteArray &content) const {
    const QString path = dir_.filePath(QStringLiteral("root/") + name);
    writeFile(path, content);
    // Set after writing, so the mode does not depend on the umask of the test program.
    makeReadable(path, false);
}
