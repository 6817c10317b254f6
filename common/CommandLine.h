#pragma once

// The programs' command line, read before the GUI application exists, so that --help,
// --version and a wrong command line need no window system.

#include <QCommandLineParser>
#include <QString>

#include <optional>

// Reads argv with `parser`, which holds the program's own options; this adds --help and
// --version, and lets Qt's own GUI options (-platform, -style, ...) through for the
// QApplication that follows. Returns the exit code when the program should end at once: 0
// after printing the help or the version on standard output, 2 after printing the parser's
// message on standard error for an unknown option, a missing value or an extra argument.
// Returns nothing when the program should run.
std::optional<int> readCommandLine(int argc, char **argv, const QString &programName,
                                   QCommandLineParser &parser);

// The project's version, as CMake knows it.
QString programVersion();
