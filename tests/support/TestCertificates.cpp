/*
 * Runs a script that fills a temporary directory with certificates, then builds each file's path
 * from a base name and a suffix. The outcome is kept in ready_ and error_. The path methods do not
 * look at it, so callers ask isReady() first.
 */
#include "tests/support/TestCertificates.h"

#include <QFile>
#include <QProcess>

const TestCertificates &TestCertificates::shared() {
    // Initialised by the first call alone, so later callers share the same files and the script
    // does not run again.
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates() {
    QProcess script;
    script.setProgram(QStringLiteral("/bin/bash"));
    script.setArguments(
        {QStringLiteral(MW_SOURCE_DIR "/scripts/test-certificates.sh"), dir_.path()});
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start();
    ready_ = script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit &&
             script.exitCode() == 0;
    if (!ready_)
        error_ = QStringLiteral("test-certificates.sh failed: ") +
                 QString::fromLocal8Bit(script.readAll());
}

QString TestCertificates::caFile() const {
    return dir_.filePath(QStringLiteral("ca.pem"));
}

QString TestCertificates::path(Kind kind, const char *suffix) const {
    // Indexed by the value of Kind, so the order must match the enum: Kind::Expired is 2, which
    // gives "expired" and, with ".pem", the file expired.pem.
    static const char *const names[] = {"address", "name", "expired", "otherhost", "selfsigned"};
    return dir_.filePath(QLatin1String(names[static_cast<int>(kind)]) + QLatin1String(suffix));
}

QString TestCertificates::certificateFile(Kind kind) const {
    return path(kind, ".pem");
}

QString TestCertificates::keyFile(Kind kind) const {
    return path(kind, ".key");
}

QStringList TestCertificates::siteArguments(Kind kind) const {
    return {QStringLiteral("--tls-cert"), certificateFile(kind), QStringLiteral("--tls-key"),
            keyFile(kind)};
}

QString TestCertificates::fingerprint(Kind kind) const {
    QFile file(path(kind, ".fingerprint"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed())
                                          : QString();
}
