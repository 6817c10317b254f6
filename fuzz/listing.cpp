// The listing text split into lines and rows, and ExtractField on its own. The first four
// bytes are a field index (little-endian, signed), the fifth the separator's length (0-3),
// then the separator; the rest is the text, which is also taken as a listing. ExtractField must
// agree with its rule (a plain re-reading of it that copies the rest of the text for every piece,
// fine for short texts) for any index, and every row must keep the name it was made from.

#include "common/utility/UPDutil.h"
#include "ftp/ListingParser.h"
#include "fuzz/FuzzSupport.h"

#include <cstring>

namespace {

QString extractByTheRule(int index, const QString &text, const QString &separator,
                         const QString &defaultText) {
    QString field;
    QString rest = text;
    for (int n = 0; n <= index; ++n) {
        do {
            const qsizetype found = separator.isEmpty() ? -1 : rest.indexOf(separator);
            field = found < 0 ? rest : rest.left(found);
            rest = found < 0 ? QString() : rest.mid(found + separator.size());
        } while (field.isEmpty() && !rest.isEmpty());
        if (rest.isEmpty() && n < index) // nothing left: no later field can exist
            return defaultText;
    }
    return field.isEmpty() ? defaultText : field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray all = inputBytes(data, size);
    QByteArray listing = all;
    if (size >= 5) {
        qint32 index;
        std::memcpy(&index, data, sizeof index);
        const qsizetype separatorLength = std::min<qsizetype>(data[4] % 4, all.size() - 5);
        const QString separator = QString::fromLatin1(all.mid(5, separatorLength));
        listing = all.mid(5 + separatorLength);
        const QString text = QString::fromLatin1(listing);
        const QString field = ExtractField(index, text, separator, QStringLiteral("<none>"));
        if (text.size() <= 4096)
            FUZZ_CHECK(field == extractByTheRule(index, text, separator, QStringLiteral("<none>")));
        if (field != u"<none>") {
            FUZZ_CHECK(!field.isEmpty());
            FUZZ_CHECK(separator.isEmpty() || !field.contains(separator));
            FUZZ_CHECK(text.contains(field));
        }
    }

    const QStringList lines = splitListingText(listing);
    for (const QString &line : lines) {
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
        if (!isUpdateLine(line))
            continue;
        const ListingRow row = makeListingRow(line);
        FUZZ_CHECK(row.text.size() >= 20);
        // The name is the line's end after eight fields, spaces inside kept (a link's name
        // ends before its arrow), and the row shows it readable.
        const QString firstWord = ExtractField(8, line, QStringLiteral(" "), QString());
        FUZZ_CHECK(row.fileName.startsWith(firstWord));
        FUZZ_CHECK(line.startsWith(u'l') ? line.contains(row.fileName)
                                         : line.endsWith(row.fileName));
        FUZZ_CHECK(row.text.startsWith(readableName(row.fileName)));
    }
    FUZZ_CHECK(listingRows(lines).size() <= lines.size());
    return 0;
}
