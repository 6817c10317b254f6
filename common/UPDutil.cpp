/*
 * Splits text into fields and command lines into words, starts programs from such lines and turns
 * errno into a message. RunProgram passes the words from SplitCommandLine to SpawnProcess, and
 * RunProgramAndWait keeps processing events until that process ends. Failures to start come back
 * as an invalid handle with errno set, which LastErrorText can then put into words.
 */
#include "UPDutil.h"

#include "Text8.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <unistd.h>

QString ExtractField(int index, const QString &text, const QString &separator,
                     const QString &defaultText) {
    QString field;
    QString rest = text;
    for (int n = 0; n <= index; ++n) {
        // Empty fields are skipped and do not count: in "a,,b" with separator "," index 1 gives
        // "b". Past the last field the result is empty and the default is returned.
        do {
            const qsizetype found = separator.isEmpty() ? -1 : rest.indexOf(separator);
            const qsizetype end = found < 0 ? rest.size() : found;
            field = rest.left(end);
            rest = found < 0 ? QString() : rest.mid(found + separator.size());
        } while (field.isEmpty() && !rest.isEmpty());
    }
    return field.isEmpty() ? defaultText : field;
}

std::optional<QStringList> SplitCommandLine(const QString &commandLine) {
    QStringList words;
    QString word;
    // Tells an empty quoted word from no word at all: a '' b gives three words, the middle one
    // empty.
    bool inWord = false;
    enum { Plain, Single, Double } quote = Plain;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine[i];
        if (quote == Single) {
            if (c == u'\'')
                quote = Plain;
            else
                word += c;
        } else if (quote == Double) {
            if (c == u'"') {
                quote = Plain;
            } else if (c == u'\\' && i + 1 < commandLine.size() &&
                       QStringLiteral("$`\"\\\n").contains(commandLine[i + 1])) {
                if (commandLine[++i] != u'\n')
                    word += commandLine[i];
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == u'\'') {
                quote = Single;
            } else if (c == u'"') {
                quote = Double;
            } else if (c == u'\\') {
                if (i + 1 < commandLine.size() && commandLine[++i] != u'\n')
                    word += commandLine[i];
            } else {
                word += c;
            }
        }
    }
    if (quote != Plain)
        return std::nullopt;
    if (inWord)
        words.append(word);
    return words;
}

QString QuoteWord(const QString &word) {
    QString quoted = word;
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s', which
    // SplitCommandLine reads back as one word.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

ProcessHandle RunProgram(const QString &commandLine, quint16 /*show*/) {
    const std::optional<QStringList> words = SplitCommandLine(commandLine);
    if (!words) {
        errno = EINVAL;
        return {};
    }
    return SpawnProcess(*words);
}

quint32 RunProgramAndWait(const QString &commandLine, quint16 show) {
    constexpr quint32 kWaitFailed = 0xFFFFFFFFu;
    ProcessHandle process = RunProgram(commandLine, show);
    if (!process.isValid())
        return kWaitFailed;
    // Waiting in steps of 100 ms lets events be handled in between. The exit status is not looked
    // at, so 0 says only that the process ended.
    while (!process.waitFor(100))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return 0;
}

ProcessHandle OpenInExplorer(const QString &path) {
    return SpawnProcess({QStringLiteral("xdg-open"), path});
}

void PostQuitRequest() {
    // postEvent takes over the event object, which is delivered later from the event loop.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::Quit));
}

QString LastErrorText() {
    // Read first, as later calls may overwrite errno.
    const int code = errno;
    char buffer[256];
    const char *text = ::strerror_r(code, buffer, sizeof buffer);
    QString message =
        text && *text ? QString::fromLocal8Bit(text) : QStringLiteral("Unknown error %1").arg(code);
    return message + u'\n';
}
