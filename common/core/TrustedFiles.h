#pragma once

// Files whose content is trusted (settings that name the keys an update must be signed
// with): read only when nobody but the user or root may have written them or changed the
// way to them.

#include "common/core/SysResult.h"

#include <QByteArray>
#include <QString>

namespace TrustedFiles {

// The content of the file at the absolute `path`, opened by a walk (DirectoryWalk.h) that
// checks every directory from the user's home (for a file below $HOME) or from "/" (for any
// other) down to the file, and the file itself: each owned by the user or root and not
// writable by group or others (a sticky directory on the way excepted). A symbolic link on
// the way or at the file's name is followed only when it belongs to the user or root.
// Fails with ENOENT or ENOTDIR when nothing is there; with EFBIG for a file larger than
// maxBytes (when not negative); with EPERM and a text naming the file or directory and
// who else may change it when it is not trusted; else with the system's error.
// `path` is 8-bit text (Text8.h), like every path of the system.
SysValue<QByteArray> read(const QString &path, qsizetype maxBytes);

} // namespace TrustedFiles
