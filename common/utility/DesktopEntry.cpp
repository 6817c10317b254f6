/*
 * Builds the text of a desktop entry and puts it on disk in one step. execValue quotes arguments
 * for a command line value, fileText checks and escapes each value as it builds the lines, and
 * writeFile stores finished text through a temporary file and a rename. Strings to be stored hold
 * one byte per character, so text outside ASCII has to arrive as its UTF-8 bytes.
 */
#include "common/utility/DesktopEntry.h"

#include "common/core/DirectoryWalk.h"
#include "common/core/Text8.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DesktopEntry {

// Only a space in first place is escaped, since readers drop blanks after the equals sign; two
// spaces and an a become "\s a".
QString escapeValue(const QString &value) {
    QString escaped;
    escaped.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            escaped += QStringLiteral("\\s");
        else
            escaped += c;
    }
    return escaped;
}

// This quoting is a layer of its own beneath escapeValue: a\b becomes "a\\b" here and "a\\\\b"
// once fileText has escaped it. A percent sign is doubled, quoted or not, because a single one
// starts a field code: 50% becomes 50%%. An empty argument becomes a pair of quotes, or the join
// would lose it.
QString quoteExecArgument(const QString &argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool needsQuotes =
        argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    QString quoted;
    if (needsQuotes)
        quoted += u'"';
    for (const QChar c : argument) {
        if (needsQuotes && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    if (needsQuotes)
        quoted += u'"';
    return quoted;
}

QString execValue(const QStringList &argv) {
    QStringList quoted;
    for (const QString &argument : argv)
        quoted.append(quoteExecArgument(argument));
    return quoted.join(u' ');
}

bool isStorableValue(const QString &value) {
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u > 0xff || u == 0x7f || (u < 0x20 && u != u'\n' && u != u'\t' && u != u'\r'))
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy result; converting it to a QString is what runs the decoder, so
    // without this variable hasError would have nothing to report.
    [[maybe_unused]] const QString decoded = utf8.decode(toBytes8(value));
    return !utf8.hasError();
}

std::optional<QString> fileText(const Keys &keys) {
    QString text = QStringLiteral("[Desktop Entry]\n");
    for (const auto &[key, value] : keys) {
        if (!isStorableValue(value))
            return std::nullopt;
        text += key + u'=' + escapeValue(value) + u'\n';
    }
    return text;
}

SysResult writeFile(const QString &path, const QString &text) {
    // Without a slash lastIndexOf gives -1, so the directory part is empty and the whole path is
    // the name; the current directory is then put in front.
    const QString directoryPath = path.left(path.lastIndexOf(u'/') + 1);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot create"), path,
                                    EISDIR);
    // The directory by the walk from "/": no level of it may be one another user can change
    // (DirectoryWalk.h), so no other user's directory is written into.
    DirectoryWalk::Options options;
    options.end = DirectoryWalk::End::TrustedDirectory;
    const QString absolute =
        directoryPath.startsWith(u'/')
            ? directoryPath
            : fromBytes8(QFile::encodeName(QDir::currentPath())) + u'/' + directoryPath;
    const SysValue<SharedFd> held = DirectoryWalk::open(absolute, options);
    if (!held)
        return held.result();
    // The calls below work relative to this descriptor, so they stay in the directory the walk
    // opened even if its path is renamed meanwhile.
    const int directory = held->get();
    // A new file beside the old one, made exclusively and without following a link, then
    // renamed over the name: a link standing at the name is replaced, never followed, and a
    // reader sees the old entry or the whole new one.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = toBytes8(QStringLiteral(".%1.%2").arg(name).arg(
            QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::openat(directory, temporary.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another random one; other errors end the attempts.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const SysResult failure =
            SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot create"), path);
        return failure;
    }
    const QByteArray bytes = toBytes8(text);
    qsizetype done = 0;
    SysResult result;
    while (done < bytes.size() && result) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            result = SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot write"),
                                          path);
    }
    // Flushed before the rename, so that a crash does not leave the name on a half-written file.
    if (result && ::fsync(fd) != 0)
        result =
            SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot write"), path);
    // close runs even after a failure, and the earlier error is kept. EINTR does not count, as
    // Linux has released the descriptor by then.
    if (::close(fd) != 0 && result && errno != EINTR)
        result =
            SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot write"), path);
    if (result &&
        ::renameat(directory, temporary.constData(), directory, toBytes8(name).constData()) != 0)
        result =
            SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot replace"), path);
    // A failed write, flush, close or rename leaves the entry at the name as it was.
    if (!result)
        ::unlinkat(directory, temporary.constData(), 0);
    return result;
}

} // namespace DesktopEntry
