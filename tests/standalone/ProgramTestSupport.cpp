/*
 * Gives each test a temporary working directory and no leftover updates, then closes dialogs and
 * restores the old directory afterwards. The free functions read a dialog's log and use up a
 * pending quit request.
 */
#include "tests/standalone/ProgramTestSupport.h"

#include "common/core/HostNames.h"
#include "common/core/UpdatePaths.h"
#include "standalone/UPDateDlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

void drainQuitRequest() {
    // Makes exec() return even when no quit request was pending.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

QStringList logLines(const standalone::TUPDateMwDlg &dialog) {
    const QString text = dialog.display->toPlainText();
    // Splitting an empty text would give one empty line, not none.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

namespace {
// Both places an updates directory can be, whatever stands there.
void removeUpdatesDirectory() {
    for (const QString &updates :
         {homeDir() + QStringLiteral("updates"), privateUpdatesDirectory()}) {
        // removeRecursively clears a directory; QFile::remove covers a plain file of that name.
        QDir(updates).removeRecursively();
        QFile::remove(updates);
    }
}
} // namespace

void ProgramTest::SetUp() {
    ASSERT_TRUE(site.isReady());
    ASSERT_TRUE(workDir.isValid());
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    removeUpdatesDirectory();
}

void ProgramTest::TearDown() {
    closeAllDialogs();
    QDir::setCurrent(previousDir_);
    removeUpdatesDirectory();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left behind";
}
