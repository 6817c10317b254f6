/*
 * Turns a Snapshot into plain text for the user: the files looked at, the variables, each setting
 * with its origin, and the problems found. report() goes through keyNames(), so the rows follow
 * the parser's table, and asks shownValue() for the value in effect. Where that has no answer, the
 * text kept in Snapshot::given is shown. No settings are read again here; the files are only
 * tested for existence.
 */
#include "common/core/SettingsReport.h"

#include "common/core/LocalFiles.h"
#include "common/core/Text8.h"
#include "common/core/UpdateSignature.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>

namespace Settings {
namespace {

// The value in effect as the report shows it; nothing for a key this report does not know
// the meaning of (its text as given is shown then).
std::optional<QString> shownValue(const QString &key, const Snapshot &snapshot) {
    // Host and directory may come from different sources, while the origin beside them names only
    // the last one accepted.
    if (key == u"site")
        return snapshot.defaultSiteEntry();
    // This case must stay: without it the fallback in report() would print the password as it was
    // given. The mask has a fixed length, so it does not tell the password's length.
    if (key == u"password") // a password is not printed, as the log does not show it
        return QStringLiteral("********");
    if (key == u"max_update_size")
        return QString::number(snapshot.maxUpdateSize);
    if (key == u"ftp_tls") {
        switch (snapshot.ftpTls) {
        case FtpTlsMode::Auto:
            return QStringLiteral("auto");
        case FtpTlsMode::Require:
            return QStringLiteral("require");
        case FtpTlsMode::Off:
            return QStringLiteral("off");
        }
    }
    // Only an empty list is answered here. Fingerprints that were set fall through to the end and
    // are shown as they were written.
    if (key == u"tls_fingerprint" && snapshot.tlsFingerprints.isEmpty())
        return QCoreApplication::translate("SettingsReport", "(none)");
    if (key == u"tls_ca_file" && snapshot.tlsCaFile.isEmpty())
        return QCoreApplication::translate("SettingsReport", "(the system's)");
    if (key == u"ftp_mode")
        return snapshot.passiveFtpMode ? QStringLiteral("passive") : QStringLiteral("active");
    if (key == u"trusted_keys") {
        // Shows the short ids instead of the whole keys.
        QStringList ids;
        for (const QString &trusted : snapshot.trustedKeys)
            ids.append(QCoreApplication::translate("SettingsReport", "key id %1")
                           .arg(minisignKeyId(trusted)));
        return ids.isEmpty() ? QCoreApplication::translate("SettingsReport", "(none)")
                             : ids.join(QStringLiteral(", "));
    }
    return std::nullopt;
}

} // namespace

QString minisignKeyId(const QString &publicKey) {
    // Must come before the bytes are indexed below; text that is not a key gives an empty id.
    if (!isMinisignPublicKey(publicKey))
        return {};
    const QByteArray key = QByteArray::fromBase64(publicKey.toLatin1());
    // minisign prints the 8 bytes after the algorithm as a little-endian number.
    QString id;
    // Bytes 2 to 9 are taken from the last to the first: 01 02 03 04 05 06 07 08 gives
    // 0807060504030201. The cast keeps bytes from 0x80 up positive, and the width of 2 keeps
    // leading zeros.
    for (int i = 9; i >= 2; --i)
        id += QStringLiteral("%1").arg(quint8(key[i]), 2, 16, QLatin1Char('0')).toUpper();
    return id;
}

QString report(const Snapshot &snapshot, const QStringList &files) {
    QStringList lines;
    lines << QCoreApplication::translate("SettingsReport",
                                         "Settings files, each overriding the ones before it:");
    for (const QString &file : files) {
        // Converts the path just as readFile() does, so both look for the same name. A file that
        // exists may still have been refused; that shows among the problems.
        const bool exists = LocalFiles::fileExists(fromBytes8(QFile::encodeName(file)));
        lines << QStringLiteral("  ") + file +
                     (exists ? QString()
                             : QStringLiteral(" ") +
                                   QCoreApplication::translate("SettingsReport", "(not there)"));
    }
    lines << QCoreApplication::translate("SettingsReport",
                                         "Environment variables override the files: %1.")
                 .arg([] {
                     QStringList variables;
                     for (const KeyName &name : keyNames())
                         variables.append(name.variable);
                     return variables.join(QStringLiteral(", "));
                 }());
    lines << QString() << QCoreApplication::translate("SettingsReport", "Settings in effect:");
    for (const KeyName &name : keyNames()) {
        const auto given = snapshot.given.constFind(name.key);
        const QString origin = given == snapshot.given.cend()
                                   ? QCoreApplication::translate("SettingsReport", "built in")
                                   : given->origin;
        QString value = shownValue(name.key, snapshot)
                            .value_or(given == snapshot.given.cend() ? QString() : given->text);
        // All three texts go in with one call, so a %3 inside a value is printed and not replaced.
        lines << QStringLiteral("  %1 = %2    (%3)").arg(name.key, value, origin);
    }
    lines << QString();
    // The same condition as Snapshot::usable().
    if (snapshot.problems.isEmpty()) {
        lines << QCoreApplication::translate("SettingsReport", "No problems.");
    } else {
        lines << QCoreApplication::translate(
            "SettingsReport", "Problems (nothing is fetched until they are mended):");
        for (const QString &problem : snapshot.problems)
            lines << QStringLiteral("  ") + problem;
    }
    return lines.join(u'\n') + u'\n';
}

} // namespace Settings
