#pragma once

// The programs' command line, read before the GUI application exists, so that --help,
// --version and a wrong command line need no window system.

#include <QCommandLineParser>
#include <QString>

#include <functional>
#include <optional>

// Reads argv with `parser`: `addOptions` adds the program's description and own options,
// once the program's translations (found from its directory through `toTranslations`, see
// translationDirs) are installed for the system's locale; this adds --help and --version, and
// lets Qt's own GUI options (-platform, -style, ...) through for the QApplication that
// follows. Returns the exit code when the program should end at once: 0
// after printing the help or the version on standard output, 2 after printing the parser's
// message on standard error for an unknown option, a missing value or an extra argument.
// Returns nothing when the program should run. `helpNotes`, when given, makes the text that
// the help prints after the options (with the translations installed).
std::optional<int> readCommandLine(int argc, char **argv, const QString &programName,
                                   const QString &toTranslations, QCommandLineParser &parser,
                                   const std::function<void(QCommandLineParser &)> &addOptions,
                                   const std::function<QString()> &helpNotes = {});

// The project's version, as CMake knows it.
QString programVersion();
