// A double-click across a blocking pause on a real X server: the second click waits in the
// X server's queue while the dialog sleeps, and must not act on what the button has become.

#include "common/core/LocalFiles.h"
#include "common/utility/UPDutil.h"
#include "standalone/UPDateDlg.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SignedSite.h"
#include "tests/support/UnusedTrustedKey.h"
#include "tests/xserver/XServer.h"
#include "wizard/UPDateDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sends two clicks to one spot on the screen and checks that the second does not act on the
// button's new role. The steps share the fixture's `input`: one starts the double-click, a later
// one waits until both clicks are given and then marks the end of the input, and the last makes
// its checks once that mark is delivered. This order is what makes the absence of an effect
// meaningful, because the second click has by then passed through the queue.
QPoint centreOf(const QWidget *widget) {
    return widget->mapToGlobal(widget->rect().center());
}

// A point of the dialog away from its buttons, where the end of the input is marked.
QPoint quietPointOf(const QWidget *dialog) {
    // The point is converted to screen coordinates, because the pointer works on the screen and
    // not on a widget.
    return dialog->mapToGlobal(QPoint(8, 8));
}

class DoubleClickAcrossThePause : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xserver::available())
            GTEST_SKIP() << "needs the xcb platform on an X server";
    }
    // Created in one step and read in later ones, so it lives in the fixture and not in a lambda.
    // It is null until the double-click starts.
    std::unique_ptr<xserver::PointerInput> input;
};

// The clicks' distance in milliseconds: the second lands in the pause, or on the last page
// before the double-click interval (400 ms on a plain X server) has passed since it showed.
class DoubleClickOnNext : public DoubleClickAcrossThePause,
                          public ::testing::WithParamInterface<int> {};

TEST_P(DoubleClickOnNext, ShowsTheLastPageAndRunsNoSetup) {
    const int delayMs = GetParam();
    SignedSite site;
    ASSERT_TRUE(site.isReady());
    QTemporaryDir markers;
    // Only the path is made here, not the file, so a file found there at the end can only come
    // from the published setup.
    const QString marker = markers.filePath(QStringLiteral("setup-ran"));
    site.publish(QStringLiteral("dblclick.exe"), SignedSite::markerScript(marker));
    QWidget host;
    wizard::TUPDateMwDlg wizard(&host);
    wizard.HostForm = &host;
    wizard.move(200, 150);

    ModalDriver driver(
        {on("wizard::TUPDateMwDlg",
            [](QWidget *w) {
                if (!xserver::takesInput(w))
                    return false;
                clickOn(static_cast<wizard::TUPDateMwDlg *>(w)->NextBtn);
                return true;
            }),
         on("wizard::TUPDateMwDlg",
            [this, delayMs](QWidget *w) {
                auto *wizardShown = static_cast<wizard::TUPDateMwDlg *>(w);
                // The page is checked first, so item(0) is read only once the list page shows. If
                // the row cannot be clicked yet, the whole step is tried again.
                if (wizardShown->Notebook1->currentIndex() !=
                        wizard::TUPDateMwDlg::UpdateListPage ||
                    !clickRow(wizardShown->ListBox1, wizardShown->ListBox1->item(0)->text()))
                    return false;
                // The position is worked out once, before the first click. Both clicks therefore
                // land on the same spot even though the button changes its caption between them.
                input = xserver::PointerInput::doubleClick(centreOf(wizardShown->NextBtn), delayMs);
                return true;
            }),
         on("wizard::TUPDateMwDlg",
            [this](QWidget *w) {
                // The page alone is not enough: it may show before the second click is given, and
                // an end marked then would come ahead of that click.
                if (static_cast<wizard::TUPDateMwDlg *>(w)->Notebook1->currentIndex() !=
                        wizard::TUPDateMwDlg::UpdatePage ||
                    !input->given())
                    return false;
                input->markEnd(quietPointOf(w));
                return true;
            }),
         on("wizard::TUPDateMwDlg",
            [this](QWidget *w) {
                // Input is delivered in order, so with the end mark here the second click has been
                // dealt with too, and the checks below are not made too early.
                if (!input->delivered())
                    return false;
                auto *last = static_cast<wizard::TUPDateMwDlg *>(w);
                // The button under the pointer now starts the setup, so a second click that was
                // acted on would have run it.
                EXPECT_EQ(last->NextBtn->text(), QStringLiteral("Run Setup"));
                EXPECT_EQ(last->focusWidget(), last->NextBtn) << "Enter is not Run Setup";
                EXPECT_TRUE(last->isVisible());
                last->done(wizard::TUPDateMwDlg::kCancelled);
                return true;
            })},
        30000);

    EXPECT_EQ(wizard.exec(), wizard::TUPDateMwDlg::kCancelled);
    // Checked after exec() has returned, when no step or click is left to act on the wizard.
    EXPECT_FALSE(LocalFiles::fileExists(marker)) << "the setup ran";
}

// Each delay is a test of its own, named for example 100ms, so a failure tells which gap between
// the clicks let the second one through.
INSTANTIATE_TEST_SUITE_P(Delays, DoubleClickOnNext, ::testing::Values(100, 250, 400),
                         [](const ::testing::TestParamInfo<int> &delay) {
                             return std::to_string(delay.param) + "ms";
                         });

// The first click turns the caption from Cancel to Close, and the second falls on the same button.
// It must be dropped, or the dialog would close before the last step can end it.
TEST_F(DoubleClickAcrossThePause, OnTheProgramsCancelMarksTheSessionAndKeepsTheDialog) {
    const ScopedEnv trustedKey("MWUPD_TRUSTED_KEY", unusedTrustedKey());
    QWidget owner;
    standalone::TUPDateMwDlg dialog(&owner);
    dialog.move(200, 150);

    ModalDriver driver({on("standalone::TUPDateMwDlg",
                           [this](QWidget *w) {
                               if (!xserver::takesInput(w))
                                   return false;
                               auto *program = static_cast<standalone::TUPDateMwDlg *>(w);
                               input = xserver::PointerInput::doubleClick(
                                   centreOf(program->CancelBtn), 100);
                               return true;
                           }),
                        on("standalone::TUPDateMwDlg",
                           [this](QWidget *w) {
                               // Both conditions are needed: the first click has been acted on,
                               // and the second is already given, so that the end mark comes after
                               // it.
                               if (!input->given() ||
                                   static_cast<standalone::TUPDateMwDlg *>(w)->CancelBtn->text() !=
                                       QStringLiteral("Close"))
                                   return false;
                               input->markEnd(quietPointOf(w));
                               return true;
                           }),
                        on("standalone::TUPDateMwDlg",
                           [this](QWidget *w) {
                               if (!input->delivered())
                                   return false;
                               EXPECT_TRUE(w->isVisible());
                               // 7 is used by this step alone, so any other result from exec()
                               // means that something else ended the dialog.
                               static_cast<QDialog *>(w)->done(7);
                               return true;
                           })},
                       30000);

    EXPECT_EQ(dialog.exec(), 7) << "the second click closed the dialog";
    EXPECT_TRUE(dialog.Cancelled);
}

} // namespace
