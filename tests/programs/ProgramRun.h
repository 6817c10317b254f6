#pragma once

// Runs one of the project's programs as a user at a terminal without a window system would:
// no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM, a home directory of its own.

#include <QString>
#include <QStringList>

struct ProgramRun {
    bool finished = false; // started and ended by itself within the time limit
    int exitCode = -1;
    QString out;
    QString err;
};

// A program still running after timeoutMs is killed (finished stays false).
ProgramRun runWithoutDisplay(const QString &program, const QStringList &arguments,
                             int timeoutMs = 30000);
