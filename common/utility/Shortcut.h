#pragma once

// Shortcut files: freedesktop Desktop Entry files that start a program.

#include <QString>

// Status codes of CreateShortcut, in the HRESULT form (signed 32-bit, negative = failure).
inline constexpr qint32 kShortcutOk = 0;
inline constexpr qint32 kShortcutFailed = qint32(0x80004005u);       // unspecified failure
inline constexpr qint32 kShortcutAccessDenied = qint32(0x80070005u); // no permission
inline constexpr qint32 kShortcutPathNotFound = qint32(0x80070003u); // folder missing
inline constexpr qint32 kShortcutInvalidArg = qint32(0x80070057u);   // unusable argument
inline constexpr qint32 kShortcutNameTooLong = qint32(0x800700CEu);
inline constexpr qint32 kShortcutDiskFull = qint32(0x80070070u);
inline constexpr qint32 kShortcutWriteProtected = qint32(0x80070013u);

// Writes the shortcut file `linkFile` (the complete name; nothing is added to it): Exec runs
// `target` with `arguments` (split as RunProgram splits a command line; no key when empty),
// each word quoted as the Desktop Entry rules require; Path is the folder part of `target`
// (case kept), Icon is `iconFile`, Comment is `description` (both written even when empty);
// Name is the file's name without ".desktop". A value that a desktop entry cannot hold
// (DesktopEntry::isStorableValue) gives kShortcutInvalidArg and writes nothing. Returns
// kShortcutOk or a failure code.
qint32 CreateShortcut(const QString &target, const QString &linkFile, const QString &iconFile,
                      const QString &description, const QString &arguments);
