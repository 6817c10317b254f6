#pragma once

// Runs a console program with its standard output collected, line by line, into the
// caller's list, followed by a short trailer (the last status line, an empty line and
// "Finished!").

#include <QString>
#include <QStringList>

#include <optional>

// The time the runner waits for the program before it stops collecting; the program itself
// is left running.
inline constexpr int kRunCapturedWaitLimitMs = 30000;
// The most output one run collects; past either bound the rest is read and thrown away.
inline constexpr qint64 kRunCapturedMaxBytes = 4 * 1024 * 1024;
inline constexpr qsizetype kRunCapturedMaxLines = 100000;
// How long draining the pipe may go on past the wait limit.
inline constexpr int kRunCapturedDrainGraceMs = 1000;

// The output one run collects at most.
struct CaptureBounds {
    qint64 bytes = kRunCapturedMaxBytes;
    qsizetype lines = kRunCapturedMaxLines;
};

// Runs the program named by the command line's first word (split as RunProgram splits it,
// no shell) with standard output on a pipe and standard input and error on /dev/null. While
// it runs, pending events are processed every 100 ms and one chunk of output is taken; after
// it ends (or the wait limit passes) the pipe is drained, each chunk preceded by a status line
// "<ok>  0  <bytes available>  0". Returns the warning to show when the run could not go
// ahead: "Not a valid Handle for STDOUT" when no pipe can be made (lines untouched), "Could
// not create process" when the program cannot be started (lines already cleared). Showing it
// is left to the caller (RunCaptured in CapturedRunBox.h), so the runner needs no widgets.
// The run returns at most about the drain grace after the wait limit, however much the
// program writes: at most the bounds' bytes of output in their number of lines are
// collected, and when output is cut the line "Output cut: ..." comes before the trailer.
// What the program writes past the bound is read and discarded, while the run lasts and,
// for a program left running, afterwards.
[[nodiscard]] std::optional<QString> captureOutput(const QString &commandLine, QStringList &lines,
                                                   int waitLimitMs = kRunCapturedWaitLimitMs,
                                                   CaptureBounds bounds = {});

// Reads one chunk (at most 1023 bytes) from `pipe` and turns it into lines: a line feed ends
// the line collected in `pendingLine` and adds it to `lines`; bytes 0 and 13 are dropped; any
// other byte is appended to `pendingLine`. Text after the last line feed stays pending.
void ReadPipeLines(int pipe, QStringList &lines, QString &pendingLine);
