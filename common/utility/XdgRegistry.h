#pragma once

// The registry's counterparts on a freedesktop system. The machine-wide root is the first
// entry of $XDG_CONFIG_DIRS (default /etc/xdg), the user's root $XDG_CONFIG_HOME (default
// ~/.config); relative values of these variables are ignored, as the base-directory rules say.

#include <QString>

QString machineConfigRoot();
QString userConfigRoot();

// Registers `command` (split as RunProgram splits a command line, run without a shell) to
// run once at the next login: an autostart entry "runonce-<valueName>.desktop" that removes
// itself and then runs the command. The machine-wide autostart directory is used when the
// caller may write to it, else the user's; a missing directory is never created, and false
// is returned when neither is usable. A command that cannot be split, a name or command that
// a desktop entry cannot hold (DesktopEntry::isStorableValue) or an entry that cannot be
// written raises MwError.
bool AddRunOnce(const QString &valueName, const QString &command);

// Whether the key (a path with '\' or '/' between its names) exists under the user's root as
// a directory the caller may read, write and enter. A "." or ".." name never exists.
bool RegKeyExists(const QString &key);
