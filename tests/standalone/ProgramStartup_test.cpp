// Start-up and end of the program: the hidden main form opens the dialog once, and the
// program ends when the dialog ends.

#include "standalone/UPDateDlg.h"
#include "standalone/UpdMainWin.h"
#include "tests/standalone/ProgramTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using standalone::TUPDateMwDlg;
using standalone::TUpdMain;

namespace {

TEST_F(ProgramTest, MainFormStaysHiddenAndEndsWhenItsDialogEnds) {
    QApplication::setQuitOnLastWindowClosed(false);
    TUpdMain mainForm;
    QTimer guard; // never hangs, even when the dialog does not come
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end";
        closeAllDialogs();
        QCoreApplication::exit(1);
    });
    guard.start(40000);
    ModalDriver driver({when(
        "the program's dialog", [] { return topModal<TUPDateMwDlg>() != nullptr; },
        [&] {
            TUPDateMwDlg *dialog = topModal<TUPDateMwDlg>();
            EXPECT_EQ(standalone::UPDateMwDlg, dialog);
            EXPECT_EQ(dialog->parentWidget(), &mainForm);
            EXPECT_FALSE(mainForm.isVisible());
            EXPECT_FALSE(mainForm.Timer1->isActive());
            // Centred over the main form's never-shown bounds, 290, 218, 435 x
            // 300.
            const QRect frame = dialog->frameGeometry();
            EXPECT_EQ(frame.left(), 290 + (435 - dialog->width()) / 2);
            EXPECT_EQ(frame.top(), 218 + (300 - dialog->height()) / 2);
            dialog->close();
        })});
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(standalone::UPDateMwDlg, nullptr);
    EXPECT_FALSE(mainForm.isVisible());
    QApplication::setQuitOnLastWindowClosed(true);
}

// True once the process has installed its handler for SIGTERM.
bool catchesTerm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

TEST(ProgramBinary, EndsWithCodeZeroWhenItsDialogIsClosed) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(MWUPDEXE_PATH), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_TRUE(waitUntil([&] { return catchesTerm(program.processId()); }));
    QTest::qWait(500); // the dialog is open and waits for the user
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate(); // closes the dialog, as the session's end would
    ASSERT_TRUE(program.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
