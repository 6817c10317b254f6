#pragma once

// Where downloaded updates and the listing file live, and the guard that keeps names from a
// server listing from naming anything but a plain file inside the updates directory.

#include "common/core/PrivateFiles.h"
#include "common/core/SysResult.h"

#include <QString>

#include <optional>

// True for a single plain file name: not empty, not "." or "..", and free of '/', '\\',
// NUL, control characters and format characters (Unicode category Cf: bidirectional
// overrides, zero-width characters), in the name or in its bytes read as UTF-8.
bool isPlainFileName(const QString &name);

// The user's private updates directory: $XDG_DATA_HOME/marblewing/updates (an absolute
// XDG_DATA_HOME only; by default ~/.local/share/marblewing/updates).
QString privateUpdatesDirectory();

// The prefix the program was built to be installed below (CMAKE_INSTALL_PREFIX).
QString installPrefix();

// The rule behind updatesDirectory(), for a home directory ending in '/': an executable below
// installPrefix is an installed one and always uses the private directory. A portable copy
// or the build tree uses HomeDir + "updates" only when the home directory and that
// directory (when it exists) are private (checkPrivateDirectory): not symbolic links, the
// user's own, and written by nobody else; every directory above the home directory is
// owned by root or the user and written by nobody else (DirectoryWalk.h); and the user may
// write it (or make it). Otherwise the private directory.
QString chooseUpdatesDirectory(const QString &homeDir, const QString &privateDirectory,
                               const QString &installPrefix);

// The updates directory, no trailing separator, by the rule above for this program.
QString updatesDirectory();

// The updates directory made when missing (mode 0700, the private one with its parents),
// opened by a walk from "/" that checks every level above it (DirectoryWalk.h) and checked
// private. Called at every use: a directory that fails the check is an
// error that names it, and nothing is written there.
SysValue<CheckedDirectory> openUpdatesDirectory();

// The updates directory + '/' + name, or nothing when name is not a plain file name.
std::optional<QString> updateFilePath(const QString &name);

// The user-facing text for a refused name.
QString refusedNameMessage(const QString &name);

// The first line of a download's log: where the update is saved.
QString updatesDirectoryLine(const QString &directory);

// The directory listing files go to: $XDG_RUNTIME_DIR when it is set and private, else the
// private updates directory (made when missing).
SysValue<CheckedDirectory> openListingDirectory();

// A listing file in its held directory: the listing is written through `file`, read and
// deleted through `directory`; the path is for messages.
struct ListingFile {
    CheckedDirectory directory;
    QString name;
    SharedFd file; // open for writing
    QString path() const { return directory.path() + u'/' + name; }
};

// A new, empty listing file of the updater's own: created exclusively (mode 0600) in
// openListingDirectory() under fileName with a random ending, never in the working
// directory; or why none could be made. The caller deletes it after reading.
SysValue<ListingFile> createListingFile(const QString &fileName);
