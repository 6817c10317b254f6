// Both session logs keep their last line in sight on a real X server; a line wider than the
// log wraps within its width, so a long reason is read whole without scrolling.

#include "ftp/UPDFtpDlg.h"
#include "standalone/UPDateDlg.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnusedTrustedKey.h"
#include "tests/xserver/XServer.h"
#include "wizard/UPDateDlg.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Feeds a typical FTP session line by line into each of the two logs and checks after every line
// that the newest one is wholly visible. A LogCase hides the differences between the dialogs: its
// `open` builds and shows one, hands back its log widget and returns a function that adds a line.
// The dialog must be exposed before the first line, because the checks measure the log's real
// layout on the screen.
struct LogCase {
    const char *name;
    // Shows the dialog with its log and returns a way to add one trace line to it.
    std::function<std::function<void(QString)>(QWidget *owner, std::unique_ptr<QDialog> &,
                                               QPlainTextEdit *&log)>
        open;
};

void PrintTo(const LogCase &c, std::ostream *os) {
    *os << c.name;
}

// The whole last line, from its first character to its last, lies in the viewport.
bool lastLineShown(QPlainTextEdit *log) {
    // Compares the cursor rectangles at both ends of the last block with the viewport.
    // StartOfBlock goes to the start of the whole line and not of its last wrapped row, so for a
    // line wrapped into three rows the first and the third must both be in sight.
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    QTextCursor start = end;
    start.movePosition(QTextCursor::StartOfBlock);
    // cursorRect() is in viewport coordinates, so a negative top means that the start has scrolled
    // out above.
    const QRect first = log->cursorRect(start);
    const QRect last = log->cursorRect(end);
    const QRect viewport = log->viewport()->rect();
    // QRect::bottom() is the last row inside the rectangle, hence the strict comparison: in a
    // viewport 80 pixels high a bottom of 79 passes and 80 fails. On the right the cursor may
    // reach the width itself.
    return first.top() >= 0 && last.bottom() < viewport.height() && first.left() >= 0 &&
           last.right() <= viewport.width();
}

class LastLineShown : public ::testing::TestWithParam<LogCase> {};

TEST_P(LastLineShown, AfterEveryLineAWideOneIncluded) {
    if (!xserver::available())
        GTEST_SKIP() << "needs the xcb platform on an X server";
    // Set before `open` runs, so that the variable is in place when the dialog is constructed.
    const ScopedEnv trustedKey("MWUPD_TRUSTED_KEY", unusedTrustedKey());
    QWidget owner;
    // Declared after `owner`, so the dialog is destroyed first and removes itself from its parent.
    // `log` and the returned function point into the dialog and are valid only as long as it is.
    std::unique_ptr<QDialog> dialog;
    QPlainTextEdit *log = nullptr;
    const std::function<void(QString)> add = GetParam().open(&owner, dialog, log);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    // The short lines fill the log so that it has to scroll. The last one is long enough to wrap,
    // and being last it is also the block that the final check looks at.
    const QStringList lines = {QStringLiteral("Connecting..."),
                               QStringLiteral("< 220 Welcome"),
                               QStringLiteral("> USER anonymous"),
                               QStringLiteral("< 331 Password required"),
                               QStringLiteral("> PASS ****"),
                               QStringLiteral("< 230 Logged in"),
                               QStringLiteral("> CWD /pub/marblewing"),
                               QStringLiteral("< 250 OK"),
                               QStringLiteral("> TYPE I"),
                               QStringLiteral("< 200 Type set to I"),
                               QStringLiteral("> RETR update-with-a-long-name.exe"),
                               QStringLiteral("< 150 Opening BINARY mode data connection for "
                                              "update-with-a-long-name.exe (1073741824 bytes)."),
                               QStringLiteral("< 226 Transfer complete"),
                               QStringLiteral("> QUIT"),
                               QStringLiteral("No signature (update-with-a-long-name.exe.minisig) "
                                              "for the update on the site: it is deleted and "
                                              "not started.")};
    for (const QString &line : lines) {
        add(line);
        // The log lays itself out again in posted events (a scroll bar shown or hidden).
        QCoreApplication::processEvents();
        // A second pass handles what the first one posted in turn, so the rectangles are read from
        // a settled layout.
        QCoreApplication::processEvents();
        // EXPECT and not ASSERT: the remaining lines are still added, and each failure names the
        // line after which the log fell behind.
        EXPECT_TRUE(lastLineShown(log)) << "hidden after: " << line.toStdString();
    }
    EXPECT_FALSE(log->horizontalScrollBar()->isVisible());
    // Guards the test itself: if the last line fitted in one row, the checks above would say
    // nothing about wrapping.
    EXPECT_GT(log->document()->lastBlock().layout()->lineCount(), 1) << "the reason is not wrapped";
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LastLineShown,
    ::testing::Values(
        LogCase{"FtpSession",
                [](QWidget *owner, std::unique_ptr<QDialog> &dialog, QPlainTextEdit *&log) {
                    // The dialog is handed to `dialog` at once; the raw pointer stays only for the
                    // lambda that adds lines.
                    auto *session = new TUPDftpDlg(owner);
                    dialog.reset(session);
                    log = session->Display;
                    session->show();
                    return std::function<void(QString)>(
                        [session](QString line) { session->FTPDisplay(line); });
                }},
        LogCase{"Program",
                [](QWidget *owner, std::unique_ptr<QDialog> &dialog, QPlainTextEdit *&log) {
                    auto *program = new standalone::TUPDateMwDlg(owner);
                    dialog.reset(program);
                    log = program->display;
                    // The program's log is brought up by hand, in the place of MsgTxt and with a
                    // fixed height, so no session has to run. The width is left as the form set
                    // it.
                    program->MsgTxt->hide();
                    program->display->show();
                    program->display->resize(program->display->width(), 89);
                    program->show();
                    return std::function<void(QString)>(
                        [program](QString line) { program->FTPDisplay(line); });
                }}),
    [](const ::testing::TestParamInfo<LogCase> &logCase) {
        return std::string(logCase.param.name);
    });

} // namespace
