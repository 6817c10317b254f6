#pragma once

// Starting the program a descriptor holds open, so that what starts is exactly the file
// that was opened and checked, whatever its name or directory names afterwards.

#include "common/core/ProcessHandle.h"

#include <QByteArrayList>
#include <QStringList>

// Starts the file open at `fd` (fexecve) with `arguments` (the first is the program's own
// name) and `environment` ("NAME=value" entries), in the caller's working directory. In the
// child every descriptor but the standard streams and `fd` is closed on the exec; `fd`
// stays open, because for a "#!" script the kernel hands the interpreter /dev/fd/<fd>. A
// start that fails (the exec itself included) sets errno and returns an invalid handle.
ProcessHandle startOpenFile(int fd, const QStringList &arguments,
                            const QByteArrayList &environment);

// The caller's environment less the updater's own settings variables (MWUPD_*): a password
// or key of the updater's reaches no other program.
QByteArrayList environmentWithoutSettings();
