/*
 * Gathers the program's settings from built-in defaults, settings files and environment variables,
 * in that order, so that a later source overrides an earlier one. read fills one Values object;
 * for each file readFile looks its keys up in the table that keys returns, and applyValue passes
 * the trimmed text to that row's function, which checks it and stores it. A problem is added to
 * the list in the same object, and the value stored before stays. The single-value functions at
 * the end run the whole reading again on each call and keep nothing between calls.
 */
#include "common/Settings.h"

#include "common/LocalFiles.h"
#include "common/SysResult.h"
#include "common/Text8.h"
#include "common/UpdateSignature.h"
#include "common/XdgRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <functional>

namespace Settings {
namespace {

const QString kSettingsFile = QStringLiteral("marblewing/update.conf");

// One setting: its key in the files, its environment variable, and how its text is checked
// and stored. apply returns the problem (without its source), empty when the text is sound.
struct Key {
    const char *name;
    const char *variable;
    std::function<QString(const QString &text, Values &values)> apply;
};

QString shortened(const QString &text) {
    constexpr qsizetype kShown = 60;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("...");
}

// host, host:port, [v6address], [v6address]:port or a bare IPv6 address: what the FTP
// component takes as its host name.
QString applySite(const QString &text, Values &values) {
    const QString wrong = QStringLiteral("\"%1\" is not a host or host:port.").arg(shortened(text));
    for (const QChar c : text)
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\')
            return wrong;
    QString host = text;
    QString port;
    // For "[::1]:21" close is 4, host becomes "::1", rest ":21" and port "21"; after the bracket
    // only a colon or nothing may follow.
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        const QString rest = close < 0 ? QString() : text.mid(close + 1);
        if (close < 0 || (!rest.isEmpty() && !rest.startsWith(u':')))
            return wrong;
        host = text.mid(1, close - 1);
        port = rest.mid(1);
        if (rest == u":")
            return wrong;
    } else if (text.count(u':') == 1) {
        // Exactly one colon separates host and port; with two or more the text can only be a bare
        // IPv6 address, since an address with a port needs the brackets.
        host = text.section(u':', 0, 0);
        port = text.section(u':', 1);
        if (port.isEmpty())
            return wrong;
    } else if (text.contains(u':')) {
        static const QRegularExpression v6Address(QStringLiteral("^[0-9A-Fa-f:.]+$"));
        if (!v6Address.match(text).hasMatch())
            return wrong;
    }
    if (host.isEmpty())
        return wrong;
    // An empty port here means that none was given, because "host:" and "[::1]:" were refused
    // above; "0" and "65536" are refused here.
    if (!port.isEmpty()) {
        bool ok = false;
        const uint number = port.toUInt(&ok, 10);
        if (!ok || number == 0 || number > 65535)
            return QStringLiteral("\"%1\" is not a host or host:port (the port must be a "
                                  "number from 1 to 65535).")
                .arg(shortened(text));
    }
    // The text is kept as written, port and brackets included; host and port were split off only
    // for the checks.
    values.siteHost = text;
    return {};
}

QString applyPassword(const QString &text, Values &values) {
    values.password = text;
    return {};
}

QString applyTrustedKeys(const QString &text, Values &values) {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList keys = text.split(separators, Qt::SkipEmptyParts);
    // Every key is checked before the list is stored, so one bad key leaves the earlier list
    // whole. A sound list replaces the earlier one and is not added to it.
    for (const QString &key : keys)
        if (!isMinisignPublicKey(key))
            return QStringLiteral("\"%1\" is not a minisign public key (the base64 line of a "
                                  "minisign .pub file).")
                .arg(shortened(key));
    values.trustedKeys = keys;
    return {};
}

QString applyFtpMode(const QString &text, Values &values) {
    if (text.compare(QLatin1String("passive"), Qt::CaseInsensitive) == 0)
        values.passiveFtpMode = true;
    else if (text.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0)
        values.passiveFtpMode = false;
    else
        return QStringLiteral("\"%1\" is not an FTP mode (passive or active).")
            .arg(shortened(text));
    return {};
}

const std::vector<Key> &keys() {
    // Built on the first call and shared afterwards. A new setting needs a row here and a function
    // that leaves values alone when it returns a problem.
    static const std::vector<Key> table = {
        {"site", "MWUPD_SITE_HOST", applySite},
        {"password", "MWUPD_FTP_PASSWORD", applyPassword},
        {"trusted_keys", "MWUPD_TRUSTED_KEY", applyTrustedKeys},
        {"ftp_mode", "MWUPD_FTP_MODE", applyFtpMode},
    };
    return table;
}

bool hasLineBreak(const QString &text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// Checks one value from one source and stores it when it is sound. An empty value sets
// nothing, so an empty variable leaves the files' value in place.
void applyValue(const Key &key, const QString &source, const QString &rawText, Values &values) {
    const QString text = rawText.trimmed();
    if (text.isEmpty())
        return;
    QString problem;
    // Trimming has already removed a break at either end, so this finds one inside the text.
    if (hasLineBreak(text))
        problem = QStringLiteral("the value contains a line break.");
    else
        problem = key.apply(text, values);
    if (!problem.isEmpty())
        values.problems.append(source + QStringLiteral(": ") + problem);
}

QString listOfKeys() {
    QStringList names;
    for (const Key &key : keys())
        names.append(QLatin1String(key.name));
    return names.join(QStringLiteral(", "));
}

// QSettings passes over a line that is neither a comment, a section nor key = value.
bool hasLineWithoutValue(const QString &path) {
    // A file that cannot be read counts as having no such line, since readFile reports access
    // errors itself.
    const SysValue<QByteArray> content = LocalFiles::readWholeFile(path);
    if (!content)
        return false;
    for (const QByteArray &line : content->split('\n')) {
        const QByteArray text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith('#') && !text.startsWith(';') &&
            !text.startsWith('[') && !text.contains('='))
            return true;
    }
    return false;
}

void readFile(const QString &path, Values &values) {
    // A missing file is normal, as standardFiles lists paths without looking.
    if (!QFileInfo::exists(path))
        return;
    const QString inFile = QStringLiteral("Settings file %1").arg(path);
    QSettings file(path, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError) {
        values.problems.append(inFile + QStringLiteral(" cannot be read."));
        return;
    }
    // No return here: the keys that could be read are still applied.
    if (file.status() == QSettings::FormatError || hasLineWithoutValue(path))
        values.problems.append(inFile + QStringLiteral(" is not a valid settings file (each "
                                                       "line is key = value)."));
    // A key under a section other than [General] comes as "section/key", matches no name in the
    // table and is reported as unknown.
    for (const QString &name : file.allKeys()) {
        // QSettings knows only ';' comments: a line "#key=value" comes as the key "#key".
        if (name.startsWith(u'#'))
            continue;
        const auto known = std::find_if(keys().begin(), keys().end(), [&](const Key &key) {
            return name == QLatin1String(key.name);
        });
        const QString source = inFile + QStringLiteral(", key ") + name;
        if (known == keys().end()) {
            values.problems.append(source + QStringLiteral(": not a setting of this program (") +
                                   listOfKeys() + QStringLiteral(")."));
            continue;
        }
        const QVariant value = file.value(name);
        // Unquoted commas make a list; only the trusted keys are one.
        const bool isList = value.metaType().id() == QMetaType::QStringList;
        // For trusted_keys the list is joined again with commas, which applyTrustedKeys then
        // splits.
        const QString text = isList ? value.toStringList().join(u',') : value.toString();
        // A list with a line break goes on to applyValue, which reports the break instead of the
        // commas.
        if (isList && name != QLatin1String("trusted_keys") && !hasLineBreak(text)) {
            values.problems.append(source + QStringLiteral(": the value holds commas; put it "
                                                           "in double quotes."));
            continue;
        }
        applyValue(*known, source, text, values);
    }
}

} // namespace

QStringList standardFiles() {
    QStringList files;
    QStringList systemDirs;
    // Relative and empty entries are dropped; if none is left, /etc/xdg is used. "/a:/b" yields
    // the file under /b, then /a, then the user's.
    for (const QString &dir : fromBytes8(qgetenv("XDG_CONFIG_DIRS")).split(u':'))
        if (QDir::isAbsolutePath(dir))
            systemDirs.append(dir);
    if (systemDirs.isEmpty())
        systemDirs.append(QStringLiteral("/etc/xdg"));
    // The first-listed directory is the most important one, so it is read last.
    for (auto dir = systemDirs.crbegin(); dir != systemDirs.crend(); ++dir)
        files.append(*dir + u'/' + kSettingsFile);
    files.append(userConfigRoot() + u'/' + kSettingsFile);
    return files;
}

Values read(const QStringList &files) {
    Values values;
    values.siteHost = QStringLiteral("ftp.marblewing.net");
    values.password = QStringLiteral("updates@mwhost.org");
    for (const QString &file : files)
        readFile(file, values);
    for (const Key &key : keys()) {
        // Environment text is 8-bit, like every name and path of the system.
        applyValue(key, QStringLiteral("Environment variable ") + QLatin1String(key.variable),
                   fromBytes8(qgetenv(key.variable)), values);
    }
    return values;
}

// Callers that need several values of one moment should take them from a single result, since a
// file may change between two calls.
Values current() {
    return read(standardFiles());
}

QStringList problems() {
    return current().problems;
}

QString defaultSiteHost() {
    return current().siteHost;
}

QString defaultSiteEntry() {
    return defaultSiteHost() + QStringLiteral("/pub/marblewing");
}

QString anonymousPassword() {
    return current().password;
}

QStringList trustedUpdateKeys() {
    return current().trustedKeys;
}

bool passiveFtpMode() {
    return current().passiveFtpMode;
}

} // namespace Settings
