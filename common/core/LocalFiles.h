#pragma once

// File-system operations on the system's 8-bit paths (see Text8.h). Qt's own file classes
// re-encode paths in the locale's encoding; these pass the bytes through unchanged.
// Operations return a SysResult whose text was captured where the call failed.

#include "common/core/SysResult.h"

#include <QByteArray>
#include <QString>

namespace LocalFiles {

bool fileExists(const QString &path);           // anything but a directory stands there
bool directoryExists(const QString &path);      // a directory (symbolic links followed)
SysResult deleteFile(const QString &path);      // unlink; ok when nothing stands there afterwards
SysResult createDirectory(const QString &path); // one level; ok when it exists afterwards
SysResult makeExecutable(const QString &path);  // adds the execute bits that match the read bits
// The whole content of the file at `path`. A file larger than maxBytes (when not negative)
// fails with EFBIG, without reading more than one byte beyond the bound.
SysValue<QByteArray> readWholeFile(const QString &path, qsizetype maxBytes = -1);
// readWholeFile for a file already open at `fd` (read from where it stands; `path` names it
// in messages).
SysValue<QByteArray> readOpenFile(int fd, const QString &path, qsizetype maxBytes = -1);
// The characters up to and including the last '/', empty when there is none.
QString directoryPart(const QString &path);
// The characters after the last '/'.
QString namePart(const QString &path);
// The log line that tells of a file being deleted: "Deleting " + its name + "...".
QString deletingLine(const QString &path);

// True for a directory the user may write to and enter, and access with extraAccess too
// (R_OK: read).
bool isWritableDirectory(const QString &path, int extraAccess = 0);

} // namespace LocalFiles
