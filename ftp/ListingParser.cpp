/*
 * Turns a server's listing into the rows a user picks from. consumeListingFile() reads the saved
 * file, deletes it and passes its bytes to checkedListingLines(), which splits them and refuses a
 * damaged listing as a whole; listingRows() then makes a row of each update line. Names are
 * decoded for display alone, so the name kept in a row still matches the server's bytes.
 */
#include "ftp/ListingParser.h"

#include "common/core/LocalFiles.h"
#include "common/core/MwError.h"
#include "common/core/PrivateFiles.h"
#include "common/core/Text8.h"
#include "common/utility/UPDutil.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

// Blank lines are kept, so an index plus one is the line number in the file. "a\r\n\nb" gives "a",
// an empty line and "b"; a final line end adds no empty line.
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

namespace {

// The two-argument arg() fills both places in one pass, so a "%2" inside the path stays as it is.
QString tooLargeMessage(const QString &path) {
    return QCoreApplication::translate("ListingParser",
                                       "The listing file \"%1\" is larger than %2 bytes.")
        .arg(path, QString::number(kMaxListingBytes));
}

} // namespace

QStringList checkedListingLines(const QByteArray &data) {
    // Tested before splitting, because splitListingText() would silently drop what follows the
    // NUL. The line number is the count of lines before the NUL, plus one when the NUL starts a
    // new line: "a\nb" before it gives 2, and "a\n" gives 1 + 1 = 2.
    if (const qsizetype nul = data.indexOf('\0'); nul >= 0)
        throw MwError(
            QCoreApplication::translate("ListingParser",
                                        "Line %1 of the listing holds a NUL byte; the listing "
                                        "is not used.")
                .arg(splitListingText(data.left(nul)).size() +
                     (nul == 0 || data[nul - 1] == '\n' || data[nul - 1] == '\r' ? 1 : 0)));
    const QStringList lines = splitListingText(data);
    // Only update lines need a name, so a "total 12" line passes, while "setup.exe" alone has no
    // ninth field and raises the error.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isUpdateLine(lines[i]) && listingFileName(lines[i]).isEmpty())
            throw MwError(QCoreApplication::translate(
                              "ListingParser",
                              "Line %1 of the listing is not a listing line: \"%2\". The "
                              "listing is not used.")
                              .arg(QString::number(i + 1), readableName(lines[i]).left(80)));
    return lines;
}

std::optional<QStringList> consumeListingFile(const QString &path) {
    if (!LocalFiles::fileExists(path))
        return std::nullopt;
    const SysValue<QByteArray> data = LocalFiles::readWholeFile(path, kMaxListingBytes);
    // Kept apart from other read errors because an oversized file is still deleted; after another
    // error the file stays.
    const bool tooLarge = data.result().errorCode() == EFBIG;
    if (!data && !tooLarge)
        throw MwError(data.errorText());
    // Deleted before any line is examined; a file that cannot be deleted is overwritten by
    // the next listing.
    (void)LocalFiles::deleteFile(path);
    if (tooLarge)
        throw MwError(tooLargeMessage(path));
    return checkedListingLines(*data);
}

std::optional<QStringList> consumeListingFile(const CheckedDirectory &directory,
                                              const QString &name) {
    const QString path = directory.path() + u'/' + name;
    // O_NOFOLLOW refuses a symbolic link under that name. ENOENT alone means that there is no
    // listing; other failures raise MwError.
    const int fd =
        ::openat(directory.fd(), toBytes8(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return std::nullopt;
    if (fd < 0)
        throw MwError(
            SysResult::fromErrno(QCoreApplication::translate("SysResult", "Cannot open"), path)
                .errorText());
    const SharedFd file(fd);
    const SysValue<QByteArray> data = LocalFiles::readOpenFile(fd, path, kMaxListingBytes);
    const bool tooLarge = data.result().errorCode() == EFBIG;
    (void)removePrivateFile(directory, name); // before any line is examined
    if (tooLarge)
        throw MwError(tooLargeMessage(path));
    if (!data)
        throw MwError(data.errorText());
    return checkedListingLines(*data);
}

// The extension starts at the last dot, backslash or colon: "SETUP.EXE" passes, "setup.exe.sig"
// and "setup.exe" followed by a space do not.
bool isUpdateLine(const QString &line) {
    const QString lower = line.toLower();
    qsizetype last = -1;
    for (qsizetype i = lower.size() - 1; i >= 0 && last < 0; --i)
        if (lower[i] == u'.' || lower[i] == u'\\' || lower[i] == u':')
            last = i;
    return last >= 0 && lower[last] == u'.' && lower.mid(last) == u".exe";
}

QString listingFileName(const QString &line) {
    // Past eight fields and the spaces after them.
    qsizetype at = 0;
    // Rounds 0 to 7 skip one field each, round 8 only the spaces before the name. "-rw-r--r-- 1
    // ftp ftp 1234 Jan 01 12:00 my setup.exe" leaves "my setup.exe"; a line that ends early leaves
    // an empty name.
    for (int field = 0; field <= 8; ++field) {
        while (at < line.size() && line[at] == u' ')
            ++at;
        if (field == 8)
            break;
        while (at < line.size() && line[at] != u' ')
            ++at;
    }
    QString name = line.mid(at);
    if (line.startsWith(u'l')) {
        const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
        if (arrow >= 0)
            name.truncate(arrow);
    }
    return name;
}

QString readableName(const QString &name) {
    // Stateless makes a sequence cut off at the end an error. ConvertInitialBom keeps a leading
    // byte order mark as a character, so that shownName() can make it visible.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = utf8.decode(toBytes8(name));
    return utf8.hasError() ? name : decoded;
}

namespace {

// The columns a text takes in a fixed-pitch font: one for each character, none for a
// combining mark, which is drawn over the character before it.
qsizetype columnsOf(const QString &text) {
    qsizetype columns = 0;
    // toUcs4() joins surrogate pairs, so a character outside the BMP counts once; "e" with a
    // combining accent is one column too.
    for (const char32_t c : QStringView(text).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing)
            ++columns;
    }
    return columns;
}

qint64 sizeOf(const QString &sizeText) {
    bool ok = false;
    const qint64 size = sizeText.toLongLong(&ok, 10);
    return ok && size > 0 ? size : 0;
}

// The name as the row shows it: a format character (one that would reorder or hide the
// text around it) as U+FFFD, so that the row shows what the name holds.
QString shownName(const QString &name) {
    QString shown;
    for (const char32_t c : QStringView(readableName(name)).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Format)
            shown += QChar(QChar::ReplacementCharacter);
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

} // namespace

ListingRow makeListingRow(const QString &line) {
    ListingRow row;
    row.fileName = listingFileName(line);
    const QString shown = shownName(row.fileName);
    const QString size = ExtractField(4, line, QStringLiteral(" "), QString());
    const qsizetype padding = std::max<qsizetype>(0, 11 - columnsOf(shown));
    row.text = shown + QString(padding, u' ') + u' ' + size.rightJustified(8, u' ');
    // The cut starts after the name's characters, not its columns, so combining marks don't shift
    // it. "a.exe" gets 6 spaces of padding, one more space and "    1234"; trimmed, that gives
    // 1234.
    row.size = sizeOf(row.text.mid(shown.size(), 32).trimmed());
    return row;
}

QList<ListingRow> listingRows(const QStringList &lines) {
    QList<ListingRow> rows;
    for (const QString &line : lines)
        if (isUpdateLine(line))
            rows.append(makeListingRow(line));
    return rows;
}

QStringList rowTexts(const QList<ListingRow> &rows) {
    QStringList texts;
    for (const ListingRow &row : rows)
        texts.append(row.text);
    return texts;
}

void ParseListing(QList<ListingRow> &target, const QString &path) {
    // Cleared first, so the old rows are gone even when consumeListingFile() raises an error.
    target.clear();
    if (const std::optional<QStringList> lines = consumeListingFile(path))
        target = listingRows(*lines);
}

QString noUpdateListedText() {
    return QCoreApplication::translate("ListingParser",
                                       "The site lists no update (no file ending in .exe).");
}
