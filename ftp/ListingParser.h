#pragma once

// The listing file (a server's LIST output saved locally), the rule that picks update lines
// out of it, and the listing row that stands for one update in the user's list.

#include "ftpclient/FtpLimits.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class CheckedDirectory;

// The listing file's name, which createListingFile (common/core/UpdatePaths.h) gives a random
// ending in the private runtime or data directory. One spelling in both deliverables:
// Linux names are case-sensitive.
inline const QString kListingFileName = QStringLiteral("FTPDir.TXT");

// The lines of a listing text: lines end at CR LF, LF or CR; a NUL ends the text.
QStringList splitListingText(const QByteArray &data);

// The lines of a listing file's content (splitListingText) for the list: a NUL byte, or an
// update line without a name, raises MwError naming the line, rather than losing rows
// without a word.
QStringList checkedListingLines(const QByteArray &data);

// Reads the listing file's lines (checkedListingLines) and deletes the file before any line
// is examined. Nothing when the file does not exist. Raises MwError when it exists but
// cannot be read, or holds more than kMaxListingBytes, the most the FTP client lists (it is
// deleted then too).
[[nodiscard]] std::optional<QStringList> consumeListingFile(const QString &path = kListingFileName);
// The same for the listing file `name` in its held directory, read and deleted through the
// directory's descriptor.
[[nodiscard]] std::optional<QStringList> consumeListingFile(const CheckedDirectory &directory,
                                                            const QString &name);

// True when the line ends in ".exe" in any letter case, with nothing after it.
bool isUpdateLine(const QString &line);
// What a selection of updates says when the listing holds none.
QString noUpdateListedText();

// The file name of a listing line: the rest of the line after field 7 (fields separated by
// runs of spaces), so a name keeps the spaces inside it; for a symbolic link ("l" first) the
// part before " -> ". Empty when the line has no ninth field. 8-bit text, as the line.
QString listingFileName(const QString &line);

// A name from the server as a person reads it: its bytes as UTF-8 when they are valid UTF-8,
// else one character per byte (Latin-1). Only for showing: what is sent back to the server
// and what names the local file stays the 8-bit name, byte for byte.
QString readableName(const QString &name);

// One update of a listing: the row the user sees, and what choosing the row gives.
struct ListingRow {
    // The readable name (format characters shown as U+FFFD) padded to 11
    // columns, one space, field 4 right-aligned in 8.
    QString text;
    // The name as the server sent it (8-bit text): what RETR asks for.
    QString fileName;
    // The size column (up to 32 characters after the name, trimmed) as a 64-bit decimal;
    // 0 when it is not one or not above 0 (no usable size).
    qint64 size = 0;

    bool operator==(const ListingRow &) const = default;
};

// The row of an update line.
ListingRow makeListingRow(const QString &line);

// Every update line's row, in file order.
QList<ListingRow> listingRows(const QStringList &lines);

// The rows' texts, in their order.
QStringList rowTexts(const QList<ListingRow> &rows);

// Clears target, then fills it with the rows of the listing file and deletes the file.
void ParseListing(QList<ListingRow> &target, const QString &path = kListingFileName);

// A row kept with its list item (Qt::UserRole), so that the chosen row gives back its name
// and size without reading them from the text.
Q_DECLARE_METATYPE(ListingRow)
