/*
 * Builds the text of a desktop entry from key and value pairs and writes it to disk. Command words
 * are quoted one by one and joined into an Exec value; that value, like any other, is then checked
 * and escaped as the text is assembled. The two layers must stay in this order, quoting first and
 * escaping last, because a reader undoes them in reverse. Writing is a separate step that takes
 * the finished text.
 */
#include "common/DesktopEntry.h"

#include "common/Text8.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace DesktopEntry {

// Only a space in first place is escaped, as a reader skips blanks after the equals sign; later
// ones stay as they are.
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

// The argument `$5 50%` becomes `"\$5 50%%"`, and escapeValue later doubles its backslash. An
// empty argument becomes a pair of quotes, so it still counts as a word.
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
        // Doubled with or without quotes, since a single percent sign starts a field code.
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
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() works lazily: the conversion to QString does the decoding, and hasError() means
    // nothing before it.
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
    const int fd =
        ::open(toBytes8(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return SysResult::fromErrno(QStringLiteral("Cannot create"), path);
    const QByteArray bytes = toBytes8(text);
    qsizetype done = 0;
    SysResult result;
    // A write may take only part of the bytes, so the loop goes on from `done`; an interrupted one
    // is tried again.
    while (done < bytes.size() && result) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            result = SysResult::fromErrno(QStringLiteral("Cannot write"), path);
    }
    // A failed close can be the first sign of a failed write. An earlier error is kept.
    if (::close(fd) != 0 && result && errno != EINTR)
        result = SysResult::fromErrno(QStringLiteral("Cannot write"), path);
    return result;
}

} // namespace DesktopEntry
