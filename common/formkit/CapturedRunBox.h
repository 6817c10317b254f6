#pragma once

// The captured-output runner as the utility unit offers it: the run of captureOutput, with
// a failure told in a warning box.

#include "common/utility/CapturedRun.h"

#include <QString>
#include <QStringList>

// Runs the program as captureOutput does; a run that cannot go ahead shows its warning with
// showRunWarning before it returns.
void RunCaptured(const QString &commandLine, QStringList &lines,
                 int waitLimitMs = kRunCapturedWaitLimitMs);

// The one place the runner's warnings are shown: a warning box with the caption "0" over the
// application's active window.
void showRunWarning(const QString &text);
