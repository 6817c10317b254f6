#pragma once

// Path and system-directory helpers on the platform's separator '/', and a whole-file copy.
// Paths are the system's 8-bit text (Text8.h).

#include <QString>

// `path` with one '/' added, unless it is empty or already ends in '/'.
QString AddBackslash(const QString &path);
// `path` without its last character when that is '/' (one only).
QString RemoveBackslash(const QString &path);
// Linux has no short names: the path itself when something stands there, else empty.
QString ShortPathName(const QString &path);
// Where the operating system's own files live: "/usr", without a trailing separator.
QString WindowsDirectory();
// The directory for temporary files, ending in '/': $TMPDIR when it is an absolute path,
// else /tmp/.
QString TempDirectory();
// Copies the file `source` whole over `destination` (created or truncated); nothing happens
// when no file `source` exists. A source that cannot be read or a destination that cannot be
// written raises MwError. The destination comes first.
void CopyFileByStream(const QString &destination, const QString &source);
