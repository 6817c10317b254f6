/*
 * Makes a key pair and signatures by running the minisign program. The constructor leaves both key
 * files in the temporary directory and keeps only the public key's text. sign() reads the secret
 * key from there, so it needs the object alive.
 */
#include "tests/support/SigningKey.h"

#include <QFile>
#include <QProcess>

namespace {
bool runMinisign(const QStringList &arguments) {
    QProcess minisign;
    minisign.setProgram(QStringLiteral("minisign"));
    minisign.setArguments(arguments);
    // With the null device as input, a question from minisign meets end of file instead of holding
    // up the test.
    minisign.setStandardInputFile(QProcess::nullDevice());
    minisign.start();
    return minisign.waitForFinished(30000) && minisign.exitStatus() == QProcess::NormalExit &&
           minisign.exitCode() == 0;
}
} // namespace

SigningKey::SigningKey() {
    const QString pub = dir_.filePath(QStringLiteral("update.pub"));
    const QString key = dir_.filePath(QStringLiteral("update.key"));
    if (!runMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"),
                      QStringLiteral("-p"), pub, QStringLiteral("-s"), key}))
        return;
    QFile file(pub);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The first line is a comment, the second the key; with fewer lines publicKey_ stays empty and
    // isValid() is false.
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() >= 2)
        publicKey_ = QString::fromLatin1(lines[1].trimmed());
}

bool SigningKey::sign(const QString &file, const QString &trustedComment) const {
    QStringList arguments{QStringLiteral("-S"), QStringLiteral("-s"),
                          dir_.filePath(QStringLiteral("update.key")), QStringLiteral("-m"), file};
    if (!trustedComment.isEmpty())
        arguments << QStringLiteral("-t") << trustedComment;
    return runMinisign(arguments);
}
