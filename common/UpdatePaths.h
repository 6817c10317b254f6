#pragma once

// Where downloaded updates and the listing file live, and the guard that keeps names from a
// server listing from naming anything but a plain file inside the updates directory.

#include <QString>
#include <optional>

// True for a single plain file name: not empty, not "." or "..", and free of '/', '\\',
// NUL and control characters.
bool isPlainFileName(const QString &name);

// The user's private updates directory: $XDG_DATA_HOME/marblewing/updates (an absolute
// XDG_DATA_HOME only; by default ~/.local/share/marblewing/updates).
QString privateUpdatesDirectory();

// The updates directory, no trailing separator: HomeDir + "updates" when that is a directory
// the user may write, or when HomeDir is one and "updates" does not exist yet (a portable
// copy, the build tree); otherwise the private one.
QString updatesDirectory();

// The pure rule behind updatesDirectory(), for a home directory ending in '/'.
QString chooseUpdatesDirectory(const QString &homeDir, const QString &privateDirectory);

// Makes the updates directory when it is missing (the private one with its parents, mode
// 0700). Nothing when it is there afterwards, else the user-facing line that says why not.
std::optional<QString> makeUpdatesDirectory();

// The updates directory + '/' + name, or nothing when name is not a plain file name.
std::optional<QString> updateFilePath(const QString &name);

// The user-facing text for a refused name.
QString refusedNameMessage(const QString &name);

// The first line of a download's log: where the update is saved.
QString updatesDirectoryLine(const QString &directory);

// Where a listing run saves a listing file called fileName: the working directory (the
// bare name) when the user may write there, else the updates directory, which is made when
// missing. Nothing when neither can be used; problem then says why.
std::optional<QString> listingFileLocation(const QString &fileName, QString &problem);

// True for a directory the user may write to and enter.
bool isWritableDirectory(const QString &path);
