#pragma once

// The shared utility unit: text fields, process start, quit request, error text. Its further
// routines have headers of their own: CapturedRun.h, PathUtil.h, DesktopEntry.h,
// XdgRegistry.h, Shortcut.h, TreeUtil.h, and on the form kit's side WindowHelpers.h,
// CapturedRunBox.h and PasteTrimmed.h.

#include "common/core/ProcessHandle.h"

#include <QString>
#include <QStringList>

#include <optional>

// Field number `index` (from 0) of `text` cut at every occurrence of `separator`, empty
// pieces skipped; `defaultText` when there is no such field. An empty separator never matches.
QString ExtractField(int index, const QString &text, const QString &separator,
                     const QString &defaultText);

// Splits a command line into words as a POSIX shell does, without expanding anything:
// blanks separate words, single quotes take everything literally, double quotes group
// words and let a backslash escape $ ` " \ and newline, a backslash outside quotes escapes
// the next character, and a backslash-newline outside single quotes is removed (a line
// continuation). Returns nothing when a quote is left open.
std::optional<QStringList> SplitCommandLine(const QString &commandLine);

// Quotes a path (or any word) so that SplitCommandLine gives it back as exactly one word.
QString QuoteWord(const QString &word);

// Starts the program named by the command line's first word, without a shell, and returns
// at once. `show` is the show-window value of the caller (1 = normal window); a desktop
// program decides its own window state on Linux, so it is accepted and not used. A start
// that fails returns an invalid handle.
ProcessHandle RunProgram(const QString &commandLine, quint16 show);

// Starts the program and waits for it in 100 ms steps, processing pending events after
// each step. Returns 0 when the process ended (at once for a start that failed).
quint32 RunProgramAndWait(const QString &commandLine, quint16 show);

// Opens `path` in the desktop's file manager; the path is passed on as one argument.
ProcessHandle OpenInExplorer(const QString &path);

// Asks the application to quit: a QEvent::Quit posted to the application object, so every
// running event loop ends once the current handler has returned.
void PostQuitRequest();

// The system's text for the calling thread's last error code (errno), ending in a line break.
QString LastErrorText();
