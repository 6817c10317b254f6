#pragma once

// Writing freedesktop Desktop Entry files: value escaping, Exec quoting, the file itself.
// Text is the system's 8-bit text (Text8.h) and is written byte for byte.

#include "common/core/SysResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace DesktopEntry {

using Keys = QList<std::pair<QString, QString>>;

// A string value as a key file stores it: backslash, newline, tab and carriage return
// escaped, a leading space written as \s.
QString escapeValue(const QString &value);

// One Exec argument: quoted in double quotes (with " ` $ \ escaped) when it is empty or holds
// a reserved character, and every '%' doubled, so that no argument can turn into a field code,
// a second argument or anything a shell-like parser would act on.
QString quoteExecArgument(const QString &argument);

// The Exec value (before escapeValue) that runs exactly `argv`.
QString execValue(const QStringList &argv);

// Whether a key file can hold the value so that it reads back unchanged: its bytes (the
// system's 8-bit text) form UTF-8, and its only control characters are newline, tab and
// carriage return, which escapeValue writes as escapes. The format has no escape for the
// other control characters.
bool isStorableValue(const QString &value);

// The text of a file with one [Desktop Entry] group holding `keys` in order; nothing when a
// value cannot be stored (isStorableValue).
std::optional<QString> fileText(const Keys &keys);

// Writes `text` to `path` (mode 0644 before the umask): into a new file made exclusively in
// the same directory without following links, flushed to disk and renamed over `path`. A
// symbolic link standing at `path` is replaced, not followed. The directory is opened by a
// walk from "/" (DirectoryWalk.h): it and every level above it must be owned by root or the
// user and written by nobody else (a sticky level above it excepted), and a symbolic link
// on the way must be the user's or root's; otherwise nothing is written.
SysResult writeFile(const QString &path, const QString &text);

} // namespace DesktopEntry
