/*
 * Cuts text into fields, splits and quotes command lines, and starts programs from them.
 * RunProgram passes the words from SplitCommandLine to spawnProcess, and RunProgramAndWait polls
 * the resulting handle while keeping the application's events served. LastErrorText reads errno,
 * so it has to be called before anything else overwrites that value.
 */
#include "common/utility/UPDutil.h"

#include "common/core/Text8.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <unistd.h>

QString ExtractField(int index, const QString &text, const QString &separator,
                     const QString &defaultText) {
    // One pass over the text: each piece is looked at once and only the wanted one copied,
    // so the time is linear in the text's length whatever the index.
    if (index < 0)
        return defaultText;
    qsizetype start = 0;
    int seen = 0;
    while (start < text.size()) {
        const qsizetype found = separator.isEmpty() ? -1 : text.indexOf(separator, start);
        const qsizetype end = found < 0 ? text.size() : found;
        // Empty pieces are not counted: in "a,,b" cut at ",", the gap between the commas leaves
        // seen at 1, so index 1 is "b".
        if (end > start) {
            if (seen == index)
                return text.mid(start, end - start);
            ++seen;
        }
        if (found < 0)
            break;
        start = found + separator.size();
    }
    return defaultText;
}

std::optional<QStringList> SplitCommandLine(const QString &commandLine) {
    QStringList words;
    QString word;
    // Tells an empty quoted word from no word at all: a "" gives two words, the second empty,
    // because the opening quote sets this flag while word stays empty.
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
                // The backslash is dropped and the escaped character kept, except a newline, which
                // vanishes too. Before other characters the backslash is literal, so \d inside
                // double quotes stays two characters.
                if (commandLine[++i] != u'\n')
                    word += commandLine[i];
            } else {
                word += c;
            }
        } else if (c == u'\\' && i + 1 < commandLine.size() && commandLine[i + 1] == u'\n') {
            ++i; // a line continuation: removed, and it neither starts nor ends a word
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
                if (i + 1 < commandLine.size())
                    word += commandLine[++i];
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
    // Nothing can be escaped inside single quotes, so each quote closes the quoting, adds \' and
    // reopens it: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

ProcessHandle RunProgram(const QString &commandLine, quint16 /*show*/) {
    const std::optional<QStringList> words = SplitCommandLine(commandLine);
    if (!words) {
        // Gives LastErrorText a cause to report although no system call has failed.
        errno = EINVAL;
        return {};
    }
    return spawnProcess(*words);
}

quint32 RunProgramAndWait(const QString &commandLine, quint16 show) {
    constexpr quint32 kWaitFailed = 0xFFFFFFFFu;
    ProcessHandle process = RunProgram(commandLine, show);
    if (!process.isValid())
        return kWaitFailed;
    while (!process.waitFor(100))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Says only that the process ended; its exit status is not passed on.
    return 0;
}

ProcessHandle OpenInExplorer(const QString &path) {
    return spawnProcess({QStringLiteral("xdg-open"), path});
}

void PostQuitRequest() {
    // The event queue takes ownership of the posted event, so it is not deleted here.
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new QEvent(QEvent::Quit));
}

QString LastErrorText() {
    // Saved first, because the calls below may change errno.
    const int code = errno;
    char buffer[256];
    // The returned pointer need not point into buffer, so the text is read through it.
    const char *text = ::strerror_r(code, buffer, sizeof buffer);
    QString message = text && *text
                          ? QString::fromLocal8Bit(text)
                          : QCoreApplication::translate("SysResult", "Unknown error %1").arg(code);
    return message + u'\n';
}
