/*
 * Runs a Python FTP server as a child process for as long as the object lives. The constructor
 * blocks until the server has printed its first line, and takes the port from it. The port stays 0
 * when the process does not start or ends before it prints.
 */
#include "tests/support/FtpSite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FtpSite::FtpSite(const QStringList &extraArguments) {
    server_.setProgram(QStringLiteral("/usr/bin/python3"));
    server_.setArguments(QStringList{QStringLiteral(MW_SOURCE_DIR "/scripts/ftp_site.py"),
                                     QStringLiteral("--root"), dir_.path()} +
                         extraArguments);
    server_.start();
    if (!server_.waitForStarted(10000))
        return;
    // A wake-up can bring part of a line, so the wait repeats until a whole one is there or the
    // process has ended.
    while (server_.state() == QProcess::Running && !server_.canReadLine())
        server_.waitForReadyRead(10000);
    const QByteArray line = server_.readLine().trimmed();
    // The number follows the five characters of the prefix: "PORT 2121" gives 2121.
    if (line.startsWith("PORT "))
        port_ = static_cast<quint16>(line.mid(5).toUInt());
}

FtpSite::~FtpSite() {
    if (server_.state() != QProcess::NotRunning) {
        server_.closeWriteChannel();
        server_.terminate();
        // A server that ignores the polite request for five seconds is killed, and then waited for
        // so that it is reaped.
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

QString FtpSite::addFile(const QString &relative, const QByteArray &content) const {
    const QString path = dir_.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

QString FtpSite::hostName() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString FtpSite::siteEntry(const QString &directory) const {
    return hostName() + directory;
}

QString FtpSite::log() {
    return QString::fromLocal8Bit(server_.readAllStandardError());
}
