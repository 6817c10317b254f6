/*
 * Builds a Snapshot from built-in defaults, settings files and environment variables, in that
 * order, so that the last sound value wins. A file goes through readFile(), readFileText() and
 * readLine(), which finds the key and unquotes the value; a variable skips these steps. Both ways
 * meet in applyValue(), which runs the key's own check and either stores the value or records a
 * problem. Reading goes on after a problem, so one pass reports all the bad lines it meets. The
 * check for a missing trusted key has to wait until every source has been read.
 */
#include "common/core/Settings.h"

#include "common/core/SiteSetting.h"
#include "common/core/SysResult.h"
#include "common/core/Text8.h"
#include "common/core/TlsSettings.h"
#include "common/core/TrustedFiles.h"
#include "common/core/UpdateSignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>

namespace Settings {
namespace {

const QString kSettingsFile = QStringLiteral("marblewing/update.conf");
// A settings file is a few lines; a larger one is not read.
constexpr qsizetype kMaxFileBytes = 1024 * 1024;

// One setting: its key in the files, its environment variable, and how its text is checked
// and stored. apply returns the problem (without its source), empty when the text is sound.
struct Key {
    // Points to the literals in keys(); the report and the messages show this name too.
    const char *name;
    const char *variable;
    // Runs only on text that is not empty and holds no control character, as applyValue() sees to
    // that. It must leave the snapshot alone when it returns a problem, because the earlier value
    // stays in force then.
    std::function<QString(const QString &text, Snapshot &snapshot)> apply;
};

// A tab counts as a control character here. Codes from 0x80 up do not: each character stands for
// one byte, and the bytes of a UTF-8 letter lie in that range.
bool isControl(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Returns a view into the caller's text, without a copy, so that text has to outlive the result.
QStringView withoutBlanks(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Text for a message: at most 60 characters, control characters written as \xNN.
QString shown(QStringView text) {
    // The limit counts characters of the input. An escape character becomes \x1b, four characters,
    // so the result can be longer than 60.
    constexpr qsizetype kShown = 60;
    QString result;
    for (const QChar c : text.first(std::min(text.size(), kShown))) {
        if (isControl(c))
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return text.size() <= kShown ? result : result + QStringLiteral("...");
}

QString applySite(const QString &text, Snapshot &snapshot) {
    const SiteSetting site = parseSiteSetting(text);
    if (!site.ok())
        return site.problem;
    snapshot.siteHost = site.hostPort;
    // A value without a directory keeps the one in place: after "one.example/a" in a file,
    // "two.example" in the variable gives two.example with /a.
    if (!site.directory.isEmpty())
        snapshot.siteDirectory = site.directory;
    return {};
}

QString applyPassword(const QString &text, Snapshot &snapshot) {
    snapshot.password = text;
    return {};
}

const char *const kTrustedKeysName = "trusted_keys";

QString applyTrustedKeys(const QString &text, Snapshot &snapshot) {
    static const QRegularExpression separators(QStringLiteral("[, ]+"));
    const QStringList keys = text.split(separators, Qt::SkipEmptyParts);
    // One bad key refuses the whole list, and the list stored before stays. A sound list replaces
    // that one; the two are not merged.
    for (const QString &key : keys)
        if (!isMinisignPublicKey(key))
            return QCoreApplication::translate("Settings",
                                               "\"%1\" is not a minisign public key (the base64 "
                                               "line of a minisign .pub file).")
                .arg(shown(key));
    snapshot.trustedKeys = keys;
    return {};
}

QString applyFtpMode(const QString &text, Snapshot &snapshot) {
    if (text.compare(QLatin1String("passive"), Qt::CaseInsensitive) == 0)
        snapshot.passiveFtpMode = true;
    else if (text.compare(QLatin1String("active"), Qt::CaseInsensitive) == 0)
        snapshot.passiveFtpMode = false;
    else
        return QCoreApplication::translate("Settings",
                                           "\"%1\" is not an FTP mode (passive or active).")
            .arg(shown(text));
    return {};
}

QString applyFtpTls(const QString &text, Snapshot &snapshot) {
    const std::optional<FtpTlsMode> mode = parseFtpTlsMode(text);
    if (!mode)
        return QCoreApplication::translate("Settings",
                                           "\"%1\" is not an encryption mode (auto, require or "
                                           "off).")
            .arg(shown(text));
    snapshot.ftpTls = *mode;
    return {};
}

QString applyTlsFingerprint(const QString &text, Snapshot &snapshot) {
    // Receives the part that could not be parsed, so that the message quotes that one and not the
    // whole list.
    QString bad;
    const std::optional<QList<QByteArray>> digests = parseTlsFingerprints(text, &bad);
    if (!digests)
        return QCoreApplication::translate("Settings",
                                           "\"%1\" is not a SHA-256 fingerprint (64 hex digits, "
                                           "in pairs with or without colons, as openssl x509 "
                                           "-noout -fingerprint -sha256 prints it).")
            .arg(shown(bad));
    snapshot.tlsFingerprints = *digests;
    return {};
}

QString applyTlsCaFile(const QString &text, Snapshot &snapshot) {
    // Only the form of the path is checked here; the file itself is not opened.
    if (!QDir::isAbsolutePath(text))
        return QCoreApplication::translate("Settings",
                                           "\"%1\" is not an absolute path of a PEM file.")
            .arg(shown(text));
    snapshot.tlsCaFile = text;
    return {};
}

QString applyMaxUpdateSize(const QString &text, Snapshot &snapshot) {
    bool ok = false;
    const qint64 bytes = text.toLongLong(&ok, 10);
    // toLongLong() reports an overflow through ok, but it also takes a sign: "+4096" parses, and
    // only the digit test refuses it.
    if (!ok || bytes <= 0 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QCoreApplication::translate("Settings",
                                           "\"%1\" is not a size in bytes (a whole number above "
                                           "0).")
            .arg(shown(text));
    snapshot.maxUpdateSize = bytes;
    return {};
}

QString applyRetryFor(const QString &text, Snapshot &snapshot) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // Five digits at most keep toInt() from overflowing. "86401" passes the pattern and fails the
    // range below; "100000" fails the pattern and becomes -1, which fails the range too.
    const int seconds = digits.match(text).hasMatch() ? text.toInt() : -1;
    if (seconds < 0 || seconds > 86400)
        return QCoreApplication::translate("Settings",
                                           "\"%1\" is not a number of seconds from 0 to 86400.")
            .arg(shown(text));
    snapshot.retryForSeconds = seconds;
    return {};
}

// The one table behind the parser, the environment pass and keyNames(). Its order is the order in
// which variables are applied and keys are listed. It is built on the first call and not changed
// afterwards, so the pointers that findKey() returns stay valid.
const std::vector<Key> &keys() {
    static const std::vector<Key> table = {
        {"site", "MWUPD_SITE_HOST", applySite},
        {"password", "MWUPD_FTP_PASSWORD", applyPassword},
        {kTrustedKeysName, "MWUPD_TRUSTED_KEY", applyTrustedKeys},
        {"ftp_mode", "MWUPD_FTP_MODE", applyFtpMode},
        {"ftp_tls", "MWUPD_FTP_TLS", applyFtpTls},
        {"tls_fingerprint", "MWUPD_TLS_FINGERPRINT", applyTlsFingerprint},
        {"tls_ca_file", "MWUPD_TLS_CA_FILE", applyTlsCaFile},
        {"max_update_size", "MWUPD_MAX_UPDATE_SIZE", applyMaxUpdateSize},
        {"retry_for", "MWUPD_RETRY_FOR", applyRetryFor},
    };
    return table;
}

// The comparison is exact and minds case: "Site" is not "site". An unknown name gives a null
// pointer, which readLine() turns into a problem.
const Key *findKey(QStringView name) {
    const auto found = std::find_if(keys().begin(), keys().end(), [&](const Key &key) {
        return name == QLatin1String(key.name);
    });
    return found == keys().end() ? nullptr : &*found;
}

QString listOfKeys() {
    QStringList names;
    for (const Key &key : keys())
        names.append(QLatin1String(key.name));
    return names.join(QStringLiteral(", "));
}

// Checks one value from one source and stores it when it is sound. An empty value sets
// nothing, so an empty variable leaves the files' value in place.
// `origin` is where the value came from: the file and its line, or the variable.
void applyValue(const Key &key, const QString &origin, const QString &source, const QString &text,
                Snapshot &snapshot) {
    if (text.isEmpty())
        return;
    QString problem;
    // Tested before the general case, since a line break is a control character too and would get
    // the vaguer message. Only a variable can hold one here: a file's text has already been split
    // into lines, and a stray CR refused.
    if (text.contains(u'\n') || text.contains(u'\r'))
        problem = QCoreApplication::translate("Settings", "the value contains a line break.");
    else if (std::any_of(text.begin(), text.end(), isControl))
        problem =
            QCoreApplication::translate("Settings", "the value contains a control character.");
    else
        problem = key.apply(text, snapshot);
    if (problem.isEmpty()) {
        // Replaces the entry of an earlier source, so the origin is that of the last value that
        // was accepted.
        snapshot.given.insert(QLatin1String(key.name), {origin, text});
        return;
    }
    snapshot.problems.append(source + QStringLiteral(": ") + problem);
    // Keeps read() from adding that no key is set when the real trouble is a key that was refused.
    // Nothing clears the flag, even if a later source gives a sound list.
    if (qstrcmp(key.name, kTrustedKeysName) == 0)
        snapshot.trustedKeysRefused = true;
}

// The value after "=": unquoted, or in double quotes with the escapes \" and \\. The
// problem (without its source) when it is neither.
struct ValueText {
    QString text;
    QString problem;
};

// A backslash in an unquoted value is an ordinary character; only the quoted form has escapes. The
// written text "a\"b" with its outer quotes gives a"b, and a pair of quotes with nothing between
// gives an empty text, which applyValue() ignores.
ValueText valueOf(QStringView written) {
    if (!written.startsWith(u'"')) {
        if (written.contains(u'"'))
            return {{},
                    QCoreApplication::translate(
                        "Settings", "a double quote stands inside a value that is not quoted "
                                    "(quote the whole value and write \\\" for the quote).")};
        return {written.toString(), {}};
    }
    QString text;
    for (qsizetype i = 1; i < written.size(); ++i) {
        const QChar c = written[i];
        if (c == u'"') {
            // Blanks may follow the closing quote, but nothing else, not even a comment.
            if (!withoutBlanks(written.sliced(i + 1)).isEmpty())
                return {{},
                        QCoreApplication::translate(
                            "Settings", "something follows the value's closing quote.")};
            return {text, {}};
        }
        if (c == u'\\') {
            // The length is tested first, so a backslash at the very end does not lead to a read
            // past the text.
            if (i + 1 == written.size() || (written[i + 1] != u'"' && written[i + 1] != u'\\'))
                return {{},
                        QCoreApplication::translate(
                            "Settings", "a quoted value knows only the escapes \\\" and \\\\.")};
            // Steps onto the escaped character, which is then added below without being taken for
            // the closing quote or for another escape.
            ++i;
        }
        text += written[i];
    }
    return {{}, QCoreApplication::translate("Settings", "the value's double quote is not closed.")};
}

// One line of a file: nothing for a blank line, a comment or the header, else what it sets
// or why it is refused.
void readLine(const QString &inFile, qsizetype number, QStringView line, Snapshot &snapshot) {
    const QString atLine =
        QCoreApplication::translate("Settings", "%1, line %2").arg(inFile, QString::number(number));
    const auto refuse = [&](const QString &why) {
        snapshot.problems.append(
            QCoreApplication::translate("Settings", "%1: \"%2\" %3").arg(atLine, shown(line), why));
    };
    // Looks at the line as written, before blanks are cut. A tab passes because it may stand
    // between the parts; one inside a value is refused later, by applyValue().
    if (std::any_of(line.begin(), line.end(), [](QChar c) { return isControl(c) && c != u'\t'; }))
        return refuse(QCoreApplication::translate("Settings", "holds a control character."));
    const QStringView text = withoutBlanks(line);
    if (text.isEmpty() || text.startsWith(u'#') || text.startsWith(u';') ||
        text == QLatin1String("[General]"))
        return;
    if (text.startsWith(u'['))
        return refuse(QCoreApplication::translate(
            "Settings", "is not a section this program reads (only [General])."));
    // Splits at the first equals sign, so "password = a=b" sets the password a=b.
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return refuse(
            QCoreApplication::translate("Settings", "is not key = value, a comment or [General]."));
    const QStringView name = withoutBlanks(text.first(equals));
    if (name.isEmpty())
        return refuse(QCoreApplication::translate("Settings", "names no key."));
    const QString source =
        QCoreApplication::translate("Settings", "%1, key %2").arg(atLine, shown(name));
    const Key *key = findKey(name);
    if (!key) {
        snapshot.problems.append(
            QCoreApplication::translate("Settings", "%1: not a setting of this program (%2).")
                .arg(source, listOfKeys()));
        return;
    }
    const ValueText value = valueOf(withoutBlanks(text.sliced(equals + 1)));
    if (!value.problem.isEmpty()) {
        snapshot.problems.append(source + QStringLiteral(": ") + value.problem);
        // This value never reaches applyValue(), so the flag has to be set here as well.
        if (qstrcmp(key->name, kTrustedKeysName) == 0)
            snapshot.trustedKeysRefused = true;
        return;
    }
    applyValue(*key, atLine, source, value.text, snapshot);
}

// A path from the environment, decoded as the file system encodes names.
QString environmentPath(const char *variable) {
    return QFile::decodeName(qgetenv(variable));
}

void readFile(const QString &path, Snapshot &snapshot) {
    // The reader takes the system's 8-bit text: the bytes of the path. A file others may
    // have written (or whose directories they may change) is someone else's settings.
    const SysValue<QByteArray> content =
        TrustedFiles::read(fromBytes8(QFile::encodeName(path)), kMaxFileBytes);
    if (content) {
        readFileText(path, *content, snapshot);
        return;
    }
    const int code = content.result().errorCode();
    // ENOTDIR means that a part of the path is not a directory, so the file cannot exist either.
    // Both cases are normal, as standardFiles() lists files without looking for them.
    if (code == ENOENT || code == ENOTDIR)
        return;
    if (code == EFBIG)
        snapshot.problems.append(QCoreApplication::translate("Settings",
                                                             "Settings file %1 is larger than %2 "
                                                             "bytes: it is not a settings file.")
                                     .arg(path, QString::number(kMaxFileBytes)));
    else if (code == EPERM)
        snapshot.problems.append(
            QCoreApplication::translate("Settings", "Settings file %1 is not read: %2")
                .arg(path, content.errorText()));
    else
        snapshot.problems.append(
            QCoreApplication::translate("Settings", "Settings file %1 cannot be read: %2.")
                .arg(path, content.result().reason()));
}

} // namespace

QString Snapshot::defaultSiteEntry() const {
    // No separator is added, since the directory brings its own leading slash: "host:2121" and
    // "/pub" give "host:2121/pub".
    return siteHost + siteDirectory;
}

QList<KeyName> keyNames() {
    QList<KeyName> names;
    for (const Key &key : keys())
        names.append({QLatin1String(key.name), QLatin1String(key.variable)});
    return names;
}

QStringList standardFiles() {
    QStringList systemDirs;
    // Relative entries are skipped. An unset variable splits into one empty entry, which is
    // skipped too and leads to the default below.
    for (const QString &dir : environmentPath("XDG_CONFIG_DIRS").split(u':'))
        if (QDir::isAbsolutePath(dir))
            systemDirs.append(dir);
    if (systemDirs.isEmpty())
        systemDirs.append(QStringLiteral("/etc/xdg"));
    QStringList files;
    // The first-listed directory is the most important one, so it is read last.
    for (auto dir = systemDirs.crbegin(); dir != systemDirs.crend(); ++dir)
        files.append(*dir + u'/' + kSettingsFile);
    QString userRoot = environmentPath("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(userRoot))
        userRoot = environmentPath("HOME") + QStringLiteral("/.config");
    // Must stay the last entry: it overrides the others, and read() names the last file when no
    // trusted key is set.
    files.append(userRoot + u'/' + kSettingsFile);
    return files;
}

void readFileText(const QString &path, const QByteArray &text, Snapshot &snapshot) {
    const QString inFile = QCoreApplication::translate("Settings", "Settings file %1").arg(path);
    // Every byte is one character (the system's 8-bit text): the password's bytes are sent
    // as the file holds them, as they are from a variable.
    QString content = fromBytes8(text);
    // The mark is three characters here, one for each byte. Left in place it would become part of
    // the first line's key or hide a comment sign.
    if (content.startsWith(QLatin1String("\xEF\xBB\xBF"))) // a UTF-8 byte order mark
        content.remove(0, 3);
    qsizetype number = 0;
    // The lines are views into content, which therefore must not change during the loop. A newline
    // at the end of the file yields one more, empty line, which readLine() passes over.
    for (QStringView line : QStringView(content).tokenize(u'\n')) {
        ++number;
        // Drops a single CR; a second one counts as a control character and gets the line refused.
        if (line.endsWith(u'\r'))
            line.chop(1);
        readLine(inFile, number, line, snapshot);
    }
}

Snapshot read(const QStringList &files) {
    Snapshot snapshot;
    for (const QString &file : files)
        readFile(file, snapshot);
    for (const Key &key : keys()) {
        // Environment text is 8-bit, like every name and path of the system.
        const QString variable = QCoreApplication::translate("Settings", "Environment variable %1")
                                     .arg(QLatin1String(key.variable));
        // An unset variable gives empty text and so changes nothing. Trimming also removes a line
        // break at the end, which would otherwise be refused.
        applyValue(key, variable, variable, fromBytes8(qgetenv(key.variable)).trimmed(), snapshot);
    }
    // A list made only of separators, such as ",", is accepted but leaves no key, and so ends up
    // here as well.
    if (snapshot.trustedKeys.isEmpty() && !snapshot.trustedKeysRefused) {
        const QString userFile =
            files.isEmpty() ? QCoreApplication::translate("Settings", "(none)") : files.last();
        snapshot.problems.append(
            QCoreApplication::translate(
                "Settings", "Settings file %1, key trusted_keys: no trusted key is set, so no "
                            "update can be verified. Set it (or MWUPD_TRUSTED_KEY) to the "
                            "publisher's minisign public key, the second line of their .pub file.")
                .arg(userFile));
    }
    return snapshot;
}

Snapshot load() {
    return read(standardFiles());
}

} // namespace Settings
