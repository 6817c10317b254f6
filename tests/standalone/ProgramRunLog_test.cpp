// The program's log stays after its dialog has gone: what the dialog showed and how the run
// ended.

#include "common/core/RunLog.h"
#include "standalone/UPDateDlg.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnusedTrustedKey.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString keptLog() {
    QFile file(RunLog::defaultPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ProgramRunLog, TheDialogsLinesAndHowTheRunEndedStay) {
    // Clears what earlier runs left, as indexOf would otherwise find their lines first.
    QFile::remove(RunLog::defaultPath());
    {
        // The inner blocks end each dialog and its key setting before the next begins, and both
        // dialogs are gone when the log is read.
        const ScopedEnv noKey("MWUPD_TRUSTED_KEY", nullptr);
        standalone::TUPDateMwDlg refused(nullptr);
    }
    {
        const ScopedEnv key("MWUPD_TRUSTED_KEY", unusedTrustedKey());
        standalone::TUPDateMwDlg cancelled(nullptr);
        cancelled.CancelBtn->click();
    }
    const QString log = keptLog();
    const qsizetype problem = log.indexOf(u"key trusted_keys: no trusted key is set");
    const qsizetype refused = log.indexOf(u"\nRun ended: refused.\n");
    const qsizetype userCancelled = log.indexOf(u"\nUser cancelled session!\n");
    const qsizetype cancelled = log.indexOf(u"\nRun ended: cancelled.\n");
    // A missing line gives -1, so starting from problem > 0 the rising chain proves that all four
    // are present as well as in order: the refused run's lines, then the cancelled run's.
    EXPECT_TRUE(problem > 0 && problem < refused && refused < userCancelled &&
                userCancelled < cancelled)
        << log.toStdString();
}

} // namespace
