#include "ftp/ListingParser.h"

#include "common/LocalFiles.h"
#include "common/MwError.h"
#include "common/Text8.h"
#include "common/UPDutil.h"

#include <cerrno>

QStringList splitListingText(const QByteArray &data) {
    QByteArray text = data;
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.append(fromBytes8(text.mid(start, i - start)));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(fromBytes8(text.mid(start)));
    return lines;
}

std::optional<QStringList> consumeListingFile(const QString &path) {
    if (!LocalFiles::fileExists(path))
        return std::nullopt;
    const SysValue<QByteArray> data = LocalFiles::readWholeFile(path, kMaxListingBytes);
    const bool tooLarge = data.result().errorCode() == EFBIG;
    if (!data && !tooLarge)
        throw MwError(data.errorText());
    // Deleted before any line is examined; a file that cannot be deleted is overwritten by
    // the next listing.
    (void)LocalFiles::deleteFile(path);
    if (tooLarge)
        throw MwError(QStringLiteral("The listing file \"%1\" is larger than %2 bytes.")
                          .arg(path)
                          .arg(kMaxListingBytes));
    return splitListingText(*data);
}

bool isUpdateLine(const QString &line) {
    const QString lower = line.toLower();
    qsizetype last = -1;
    for (qsizetype i = lower.size() - 1; i >= 0 && last < 0; --i)
        if (lower[i] == u'.' || lower[i] == u'\\' || lower[i] == u':')
            last = i;
    return last >= 0 && lower[last] == u'.' && lower.mid(last) == u".exe";
}

QString makeListingRow(const QString &line) {
    const QString space = QStringLiteral(" ");
    const QString name = ExtractField(8, line, space, QString());
    const QString size = ExtractField(4, line, space, QString());
    return name.leftJustified(11, u' ') + u' ' + size.rightJustified(8, u' ');
}

QStringList listingRows(const QStringList &lines) {
    QStringList rows;
    for (const QString &line : lines)
        if (isUpdateLine(line))
            rows.append(makeListingRow(line));
    return rows;
}

void ParseListing(QStringList &target, const QString &path) {
    target.clear();
    if (const std::optional<QStringList> lines = consumeListingFile(path))
        target = listingRows(*lines);
}

ListingRowParts readListingRow(const QString &row) {
    ListingRowParts parts;
    parts.fileName = ExtractField(0, row, QStringLiteral(" "), QString());
    const QString sizeText = row.mid(parts.fileName.size(), 32).trimmed();
    bool ok = false;
    const qint32 size = sizeText.toInt(&ok, 10);
    parts.size = ok ? size : 0;
    return parts;
}
