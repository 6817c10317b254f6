#pragma once

// The listing file (a server's LIST output saved locally), the rule that picks update lines
// out of it, and the listing row that stands for one update in the user's list.

#include <QString>
#include <QStringList>

// The listing file's name, in the working directory unless that cannot be written (see
// listingFileLocation). One spelling for writing, reading and deleting in both
// deliverables: Linux names are case-sensitive.
inline const QString kListingFileName = QStringLiteral("FTPDir.TXT");

// The largest listing the system takes, in bytes: the FTP client's listing request ends with
// an error past it, and a larger listing file is not read.
inline constexpr qint64 kMaxListingBytes = 8 * 1024 * 1024;

// The lines of a listing text: lines end at CR LF, LF or CR; a NUL ends the text.
QStringList splitListingText(const QByteArray &data);

// Reads the listing file's lines and deletes the file before any line is examined.
// Nothing when the file does not exist. Raises MwError when it exists but cannot be read,
// or holds more than kMaxListingBytes (it is deleted then too).
std::optional<QStringList> consumeListingFile(const QString &path = kListingFileName);

// True when the line ends in ".exe" in any letter case, with nothing after it.
bool isUpdateLine(const QString &line);

// The row of an update line: field 8 padded to 11, one space, field 4 right-aligned in 8.
QString makeListingRow(const QString &line);

// Every update line's row, in file order.
QStringList listingRows(const QStringList &lines);

// Clears target, then fills it with the rows of the listing file and deletes the file.
void ParseListing(QStringList &target, const QString &path = kListingFileName);

// What a chosen row reads back as: the file name (field 0) and the size (up to 32
// characters after the name, trimmed, a signed 32-bit decimal; 0 when it is not one).
struct ListingRowParts {
    QString fileName;
    qint32 size = 0;
};
ListingRowParts readListingRow(const QString &row);
