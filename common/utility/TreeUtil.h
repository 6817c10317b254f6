#pragma once

// Removing a directory tree and listing the entries of a folder that match a file mask.
// Paths are the system's 8-bit text (Text8.h) with '/' between directories.

#include <QString>
#include <QStringList>

// Attribute bits of FindFiles' attribute set. On Linux an entry is hidden when its name
// starts with '.', read-only when the caller may not write it; there are no system or
// volume-label entries.
inline constexpr qint32 faReadOnly = 1;
inline constexpr qint32 faHidden = 2;
inline constexpr qint32 faSysFile = 4;
inline constexpr qint32 faVolumeID = 8;
inline constexpr qint32 faDirectory = 16;
inline constexpr qint32 faArchive = 32;
inline constexpr qint32 faAnyFile = 63;

// Removes the directory `dir` with everything below it: subdirectories first, then the plain
// files, then `dir` itself. When `dir` names an existing directory the caller's text is
// made to end in '/'. A symbolic link is never followed: a link inside the tree, or `dir`
// itself when it is a link, is removed as a link. Entries that cannot be deleted are left;
// returns true when `dir` itself was removed.
bool RemoveTree(QString &dir);

// Lists the entries of the folder part of `mask` (up to its last '/'; the working directory
// when there is none) whose names match the rest of `mask` and whose hidden and directory
// bits are named in `attributes`; "." and ".." never. `lines`, when given, receives the folder
// part followed by each name, in byte order of the names. Returns the number of entries.
qint32 FindFiles(QStringList *lines, const QString &mask, qint32 attributes);

// Whether `name` matches the file-name pattern as the classic file search matches it: '*'
// is any run of characters, '?' one character (or none before a '.' or at the end), "*."
// matches names without an extension, a pattern ending in ".*" also matches the name
// without a dot, and "*.*" every name. Case counts, as it does in Linux names.
bool matchesFileMask(const QString &name, const QString &pattern);
