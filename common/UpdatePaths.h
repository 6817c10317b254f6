#pragma once

// Where downloaded updates live, and the guard that keeps names from a server listing from
// naming anything but a plain file inside the updates directory.

#include <QString>
#include <optional>

// True for a single plain file name: not empty, not "." or "..", and free of '/', '\\',
// NUL and control characters.
bool isPlainFileName(const QString &name);

// HomeDir + "updates" (no trailing separator).
QString updatesDirectory();

// HomeDir + "updates/" + name, or nothing when name is not a plain file name.
std::optional<QString> updateFilePath(const QString &name);

// The user-facing text for a refused name.
QString refusedNameMessage(const QString &name);
