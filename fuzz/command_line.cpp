// The command-line split on any text, and the quote round trip: words taken from the input
// (the bytes between NULs), each quoted and joined by blanks, split back into exactly those
// words.

#include "common/utility/UPDutil.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = inputBytes(data, size);
    const QString text = QString::fromLatin1(bytes);
    if (const std::optional<QStringList> words = SplitCommandLine(text)) {
        for (const QString &word : *words)
            FUZZ_CHECK(text.size() >= word.size());
    }

    const QStringList words = inputWords(bytes);
    QStringList quoted;
    for (const QString &word : words)
        quoted.append(QuoteWord(word));
    const std::optional<QStringList> back = SplitCommandLine(quoted.join(u' '));
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == words);
    return 0;
}
