#pragma once

// File-system operations on the system's 8-bit paths (see Text8.h). Qt's own file classes
// re-encode paths in the locale's encoding; these pass the bytes through unchanged.

#include <QString>

namespace LocalFiles {

bool fileExists(const QString &path);      // anything but a directory stands there
bool directoryExists(const QString &path); // a directory (symbolic links followed)
bool deleteFile(const QString &path);      // unlink; true when nothing stands there afterwards
bool createDirectory(const QString &path); // one level; true when it exists afterwards
bool makeExecutable(const QString &path);  // adds the execute bits that match the read bits
// The characters up to and including the last '/', empty when there is none.
QString directoryPart(const QString &path);
// The characters after the last '/'.
QString namePart(const QString &path);
// The log line that tells of a file being deleted: "Deleting " + its name + "...".
QString deletingLine(const QString &path);

} // namespace LocalFiles
