// The library as the host uses it: loaded with dlopen, called through its export from the
// host's main window, with the quit request ending the host's event loop.

#include "common/core/LocalFiles.h"
#include "host/HostWindow.h"
#include "host/UpdateLibrary.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SignedSite.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A step on the library's wizard, by its control names (its classes are the library's own).
ModalDriver::Step onWizard(std::function<bool(QWidget *)> act) {
    return on("wizard::TUPDateMwDlg", std::move(act));
}

int pageOf(QWidget *wizard) {
    return part<QStackedWidget>(wizard, "Notebook1")->currentIndex();
}

QPushButton *button(QWidget *dialog, const char *name) {
    return part<QPushButton>(dialog, name);
}

// Runs the host's event loop with its "Update..." command triggered at once; returns the
// loop's exit code (0 when the quit request ended it, 7 when it ran out of time).
int runHost(HostWindow &window, int timeoutMs = 40000) {
    QEventLoop hostLoop;
    QTimer::singleShot(0, &window, [&window] { window.updateAction()->trigger(); });
    QTimer::singleShot(timeoutMs, &hostLoop, [&hostLoop] { hostLoop.exit(7); });
    return hostLoop.exec();
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(site.isReady());
        ASSERT_TRUE(library.isLoaded()) << library.errorText().toStdString();
        window.show();
    }

    SignedSite site;
    UpdateLibrary library{QStringLiteral(MWUPD_LIBRARY_FILE)};
    HostWindow window{library};
};

// The user's whole road: the default site, the sorted rows, a row chosen, the download
// verified, "Run Setup" started and the host's loop ended. Runs in the calling process; the
// quit request ends every event loop of the process for good.
void driveWholeRoad(SignedSite &site, HostWindow &window) {
    QTemporaryDir scratch;
    const QString marker = scratch.filePath(QStringLiteral("marker"));
    const QString name = QStringLiteral("wzroad.exe");
    const QByteArray script = SignedSite::markerScript(marker);
    site.publish(name, script);
    site.publish(QStringLiteral("Another.exe"), "x");
    const QString row =
        name.leftJustified(11) + u' ' + QString::number(script.size()).rightJustified(8);

    ModalDriver driver({
        onWizard([&](QWidget *w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral(" Update Wizard"));
            EXPECT_EQ(part<QComboBox>(w, "FtpSite")->currentText(), site.entry());
            clickOn(button(w, "NextBtn"));
            return true;
        }),
        onWizard([&](QWidget *w) {
            if (pageOf(w) != 1)
                return false;
            auto *list = part<QListWidget>(w, "ListBox1");
            EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("Another.exe        1"), row}));
            EXPECT_TRUE(clickRow(list, row));
            clickOn(button(w, "NextBtn"));
            return true;
        }),
        onWizard([](QWidget *w) {
            if (pageOf(w) != 2)
                return false;
            EXPECT_EQ(button(w, "NextBtn")->text(), QStringLiteral("Run Setup"));
            pressKey(w, Qt::Key_Return); // Enter is "Run Setup"
            return true;
        }),
    });
    EXPECT_EQ(runHost(window), 0);
    EXPECT_TRUE(driver.finished());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 10000));
    EXPECT_TRUE(QFileInfo(SignedSite::localPath(name)).isExecutable());
}

TEST_F(HostTest, WholeRoadOfOneUpdate) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            driveWholeRoad(site, window);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(HostTest, TwoCallsInOneRunStartAfresh) {
    ModalDriver driver({
        onWizard([](QWidget *w) {
            clickOn(button(w, "EditBtn"));
            return true;
        }),
        onDo("TUPDeditDlg",
             [](QWidget *editor) {
                 editor->findChild<QPlainTextEdit *>()->setPlainText(
                     QStringLiteral("one/pub\ntwo/pub\n"));
                 for (QPushButton *b : editor->findChildren<QPushButton *>())
                     if (b->text() == QStringLiteral("Ok"))
                         clickOn(b);
             }),
        onWizard([](QWidget *w) {
            if (part<QComboBox>(w, "FtpSite")->count() != 2)
                return false;
            clickOn(button(w, "CancelBtn"));
            return true;
        }),
        on("QMessageBox",
           [](QWidget *box) {
               clickOn(static_cast<QMessageBox *>(box)->button(QMessageBox::Yes));
               return true;
           }),
    });
    EXPECT_EQ(runHost(window, 2000), 7); // cancelled: no quit request
    EXPECT_TRUE(driver.finished());

    ModalDriver second({onWizard([&](QWidget *w) {
        auto *sites = part<QComboBox>(w, "FtpSite");
        EXPECT_EQ(sites->count(), 1);
        EXPECT_EQ(sites->currentText(), site.entry());
        EXPECT_EQ(pageOf(w), 0);
        QTimer::singleShot(0, w, [w] { w->close(); });
        return true;
    })});
    EXPECT_EQ(runHost(window, 2000), 7);
    EXPECT_TRUE(second.finished());
}

TEST(HostProgram, ReportsALibraryThatCannotBeLoaded) {
    QProcess host;
    host.start(QStringLiteral(MWHOST_FILE),
               {QStringLiteral("--library"), QStringLiteral("/nonexistent/libMWupd.so")});
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 2);
    EXPECT_TRUE(host.readAllStandardError().contains("cannot load the update library"));
}

} // namespace
