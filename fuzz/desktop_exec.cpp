// The Exec round trip of a desktop entry: words taken from the input (the bytes between
// NULs) become an Exec value in an entry's text, or the entry is refused. A written entry
// holds only its own keys, no control character but the line ends, and UTF-8 only, and its
// Exec value, read back as a desktop reads it, gives exactly the words.

#include "common/utility/DesktopEntry.h"
#include "fuzz/FuzzSupport.h"

#include <QStringDecoder>

namespace {

// A key file string value: \s \n \t \r \\ escapes undone.
QString unescapeValue(const QString &value) {
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        const QChar next = value[++i];
        plain += next == u's'   ? QChar(u' ')
                 : next == u'n' ? QChar(u'\n')
                 : next == u't' ? QChar(u'\t')
                 : next == u'r' ? QChar(u'\r')
                                : next;
    }
    return plain;
}

// The Exec value's arguments: separated by spaces, double quotes group, and inside them a
// backslash takes the next " ` $ or \ literally; "%%" is a literal '%'. Nothing on an
// unclosed quote or a stray escape.
std::optional<QStringList> execArguments(const QString &exec) {
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'%') {
            if (i + 1 == exec.size() || exec[i + 1] != u'%')
                return std::nullopt; // a field code: never written for a literal word
            argument += u'%';
            inArgument = true;
            ++i;
        } else if (quoted && c == u'\\') {
            if (i + 1 == exec.size() || !QStringLiteral("\"`$\\").contains(exec[i + 1]))
                return std::nullopt;
            argument += exec[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (c == u' ' && !quoted) {
            if (inArgument)
                arguments.append(argument);
            argument.clear();
            inArgument = false;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(argument);
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QStringList words = inputWords(inputBytes(data, size));
    const std::optional<QString> text = DesktopEntry::fileText({
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Exec"), DesktopEntry::execValue(words)},
    });
    const bool storable = std::all_of(words.begin(), words.end(), [](const QString &word) {
        return DesktopEntry::isStorableValue(word);
    });
    FUZZ_CHECK(text.has_value() == storable);
    if (!text)
        return 0;

    for (const QChar c : *text)
        FUZZ_CHECK(c == u'\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7f));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8.decode(text->toLatin1());
    FUZZ_CHECK(!utf8.hasError());

    const QStringList lines = text->split(u'\n');
    FUZZ_CHECK(lines.size() == 4 && lines[3].isEmpty());
    FUZZ_CHECK(lines[0] == u"[Desktop Entry]" && lines[1] == u"Type=Application");
    FUZZ_CHECK(lines[2].startsWith(u"Exec="));
    const std::optional<QStringList> back = execArguments(unescapeValue(lines[2].mid(5)));
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == words);
    return 0;
}
