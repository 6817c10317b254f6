#pragma once

// What the program's tests share: a fixture with a signed update site, and helpers for the
// program's dialog. Dialogs are driven with ModalDriver.

#include "tests/support/BeepRecorder.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SignedSite.h"
#include "tests/support/WaitUntil.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace standalone {
class TUPDateMwDlg;
}

// Lets an application event loop run once, so that a quit request the code under test
// posted is consumed and later modal loops run again.
void drainQuitRequest();

// The log lines of the dialog.
QStringList logLines(const standalone::TUPDateMwDlg &dialog);

// A test with a signed update site (its update directory is /pub/marblewing), the working
// directory in a temporary directory, a private runtime directory of its own (where
// listing files go), the updates directory tidied before and after, and beeps recorded.
class ProgramTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    SignedSite site;
    QTemporaryDir workDir;
    QTemporaryDir runtimeDir; // mode 0700
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtimeDir.path()};
    BeepRecorder beeps;

private:
    QString previousDir_;
};
