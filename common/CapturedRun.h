#pragma once

// Runs a console program with its standard output collected, line by line, into the
// caller's list, followed by a short trailer (the last status line, an empty line and
// "Finished!").

#include <QString>
#include <QStringList>

// The time the runner waits for the program before it stops collecting; the program itself
// is left running.
inline constexpr int kRunCapturedWaitLimitMs = 30000;

// Runs the program named by the command line's first word (split as RunProgram splits it,
// no shell) with standard output on a pipe and standard input and error on /dev/null. While
// it runs, pending events are processed every 100 ms and one chunk of output is taken; after
// it ends (or the wait limit passes) the pipe is drained, each chunk preceded by a status line
// "<ok>  0  <bytes available>  0". A pipe that cannot be made shows the warning "Not a valid
// Handle for STDOUT" (lines untouched); a program that cannot be started shows "Could not
// create process" (lines already cleared).
void RunCaptured(const QString &commandLine, QStringList &lines,
                 int waitLimitMs = kRunCapturedWaitLimitMs);

// Reads one chunk (at most 1023 bytes) from `pipe` and turns it into lines: a line feed ends
// the line collected in `pendingLine` and adds it to `lines`; bytes 0 and 13 are dropped; any
// other byte is appended to `pendingLine`. Text after the last line feed stays pending.
void ReadPipeLines(int pipe, QStringList &lines, QString &pendingLine);

// The one place the runner's warnings are shown: a warning box with the caption "0" over the
// application's active window.
void ShowRunWarning(const QString &text);
