#pragma once

// Runs tests of this test program again as an ordinary user, the way an installed program
// runs: a copy of the program in a directory that user cannot write, and a home directory
// of the user's own (HOME, TMPDIR, XDG_RUNTIME_DIR). When the tests run as root, the user is
// nobody (setpriv); otherwise it is the user running the tests.

#include <QString>

struct OrdinaryUserRun {
    QString skipped; // why the run could not be made; empty when it ran
    int exitCode = -1;
    QString output; // the program's standard output and error
};

// Runs the tests matched by the GoogleTest filter in such a copy and waits for its end.
OrdinaryUserRun runAsOrdinaryUser(const QString &filter);

// True inside such a run: the tests that need it skip elsewhere.
bool inOrdinaryUserRun();
