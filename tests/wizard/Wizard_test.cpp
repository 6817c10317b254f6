/*
 * Runs the wizard modally against test FTP sites and plays the user through a list of driver
 * steps. A test prepares its site or settings and hands the steps to WizardTest::run(), which
 * blocks in exec() while the driver's timer works through them; then it checks the modal result
 * and what was started or left on disk. The order of the steps is the order in which the dialogs
 * must become active. A step that returns false is asked again, which is how the tests wait for a
 * fetch, and posted clicks show their effect in a later step.
 */
#include "common/core/HostNames.h"
#include "common/core/LocalFiles.h"
#include "common/core/Text8.h"
#include "common/core/UpdatePaths.h"
#include "common/formkit/FormKit.h"
#include "common/formkit/WindowHelpers.h"
#include "common/utility/XdgRegistry.h"
#include "ftp/ListingParser.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/SignedSite.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/UserSettingsFile.h"
#include "wizard/UPDateDlg.h"
#include "wizard/UPDedDlg.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Wizard = wizard::TUPDateMwDlg;

// A step on the wizard; `act` returns true when done.
ModalDriver::Step onWizard(std::function<bool(Wizard *)> act) {
    // The cast relies on on() having compared the class name before it calls the act.
    return on("wizard::TUPDateMwDlg",
              [act = std::move(act)](QWidget *w) { return act(static_cast<Wizard *>(w)); });
}

// Steps after a click on Next or Back use this to wait: the click is only posted, so the wizard
// can be polled once more while it still shows the old page.
bool onPage(const Wizard *wizard, int page) {
    return wizard->Notebook1->currentIndex() == page;
}

// Answers a message box with `button` once it shows `text`.
ModalDriver::Step answer(const QString &text, QMessageBox::StandardButton button) {
    // A box with another text is answered all the same: the mismatch is recorded as a failure and
    // the run goes on instead of waiting for the watchdog. The text is captured by value because
    // the step runs after answer() has returned.
    return on("QMessageBox", [text, button](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        EXPECT_EQ(box->text(), text);
        clickOn(box->button(button));
        return true;
    });
}

// The listing row of an update of this name and size.
QString rowFor(const QString &name, int size) {
    // The name is padded to 11 characters, then come a space and the size, right-aligned in 8:
    // "alpha.exe" with size 1 gives the name, ten spaces and "1", 20 characters in all. A longer
    // name is not cut but pushes the size to the right, so "wzunsigned.exe" makes a row of 23.
    return name.leftJustified(11) + u' ' + QString::number(size).rightJustified(8);
}

// True when a quit request reaches an event loop within a short time.
bool quitRequested() {
    // A quit ends the loop with 0 and the timer ends it with 7, so the two can be told apart. When
    // no quit comes, the call takes the full 300 ms.
    QEventLoop loop;
    QTimer::singleShot(300, &loop, [&loop] { loop.exit(7); });
    return loop.exec() == 0;
}

// Gives each test its own signed site, a host widget and, through run(), one wizard. The wizard
// outlives run() and is destroyed in TearDown().
class WizardTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running against a site that is not there.
    void SetUp() override {
        ASSERT_TRUE(site.isReady());
        host.setGeometry(100, 100, 800, 600);
    }
    // Runs the wizard over the host with the driver's steps; returns its modal result.
    int run(std::vector<ModalDriver::Step> steps) {
        // The driver must exist before exec(), since nothing else ends the modal loop. It is
        // destroyed when run() returns, and its destructor then fails the test if a step was never
        // completed.
        ModalDriver driver(std::move(steps));
        wizard = std::make_unique<Wizard>(&host);
        CenterForm(wizard.get(), &host);
        wizard->HostForm = &host;
        return wizard->exec();
    }
    void TearDown() override {
        // The wizard goes first, so that whatever it holds until its end is released before the
        // check for a listing file left in the working directory.
        wizard.reset();
        EXPECT_FALSE(LocalFiles::fileExists(kListingFileName));
    }

    // The host is declared before the wizard because it is the wizard's parent: members are
    // destroyed in reverse order, so the unique_ptr deletes the wizard before the host could
    // delete it as a child.
    SignedSite site;
    QWidget host;
    std::unique_ptr<Wizard> wizard;
};

TEST_F(WizardTest, BackThenNextFetchesTheListingAnew) {
    // Published neither in alphabetical order nor in one letter case. A plain byte comparison
    // would put "Mid.exe" first, as capitals come before small letters; the expected order is
    // alpha, Mid, zulu.
    for (const char *name : {"zulu.exe", "Mid.exe", "alpha.exe"})
        site.publish(QString::fromLatin1(name), "x");
    const QStringList sorted = {QStringLiteral("alpha.exe          1"),
                                QStringLiteral("Mid.exe            1"),
                                QStringLiteral("zulu.exe           1")};
    const int result = run({
        onWizard([](Wizard *w) {
            EXPECT_TRUE(onPage(w, Wizard::StartPage));
            EXPECT_FALSE(w->BackBtn->isEnabled());
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([&](Wizard *w) {
            if (!onPage(w, Wizard::UpdateListPage))
                return false;
            EXPECT_EQ(rowsOf(w->ListBox1), sorted); // without regard to letter case
            EXPECT_EQ(rowsOutOfColumns(w->ListBox1), QStringList()); // the columns line up
            EXPECT_FALSE(w->NextBtn->isEnabled());
            // Selecting a row is what enables Next here; the last step checks that this selection
            // does not survive the second fetch.
            EXPECT_TRUE(clickRow(w->ListBox1, sorted[1]));
            EXPECT_TRUE(w->NextBtn->isEnabled());
            clickOn(w->BackBtn);
            return true;
        }),
        onWizard([&](Wizard *w) {
            if (!onPage(w, Wizard::StartPage))
                return false;
            EXPECT_TRUE(w->NextBtn->isEnabled());
            EXPECT_FALSE(w->BackBtn->isEnabled());
            // Added between the two fetches, so that its row can only come from a new listing. Its
            // two bytes give the size 2, and without regard to case it belongs between "alpha.exe"
            // and "Mid.exe".
            site.publish(QStringLiteral("Beta.exe"), "xy");
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([&](Wizard *w) {
            if (!onPage(w, Wizard::UpdateListPage))
                return false;
            EXPECT_EQ(rowsOf(w->ListBox1),
                      (QStringList{sorted[0], QStringLiteral("Beta.exe           2"), sorted[1],
                                   sorted[2]}));
            // "Mid.exe" was selected before Back and is listed again, yet nothing is selected now
            // and Next is disabled as on a first visit.
            EXPECT_TRUE(w->ListBox1->selectedItems().isEmpty());
            EXPECT_FALSE(w->NextBtn->isEnabled());
            // Closing is posted like a click, so the step has returned and been counted before the
            // wizard closes.
            QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kCancelled);
}

// How the user asks to cancel, and how the confirmation is answered.
struct CancelCase {
    // True presses Escape in the wizard, false clicks CancelBtn.
    bool escKey;
    QMessageBox::StandardButton reply;
};

class WizardCancelTest : public WizardTest, public ::testing::WithParamInterface<CancelCase> {};

// Yes ends the wizard after two steps. No needs a third one to close it, and both ways must give
// kCancelled without asking the application to quit.
TEST_P(WizardCancelTest, AsksForConfirmation) {
    const CancelCase c = GetParam();
    std::vector<ModalDriver::Step> steps = {
        onWizard([c](Wizard *w) {
            if (c.escKey)
                pressKey(w, Qt::Key_Escape);
            else
                clickOn(w->CancelBtn);
            return true;
        }),
        answer(QStringLiteral("Cancel Marblewing update?"), c.reply),
    };
    // This step also proves that No kept the wizard open: had it closed, the step would never run
    // and the driver's destructor would fail the test.
    if (c.reply == QMessageBox::No) // still open: the title bar's close needs no confirmation
        steps.push_back(onWizard([](Wizard *w) {
            QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }));
    EXPECT_EQ(run(std::move(steps)), Wizard::kCancelled);
    EXPECT_FALSE(quitRequested());
}

INSTANTIATE_TEST_SUITE_P(Answers, WizardCancelTest,
                         ::testing::Values(CancelCase{false, QMessageBox::Yes},
                                           CancelCase{false, QMessageBox::No},
                                           CancelCase{true, QMessageBox::Yes},
                                           CancelCase{true, QMessageBox::No}));

// Replaces the editor's text and leaves it with the given button.
ModalDriver::Step editSites(const QString &text, bool ok) {
    // The text is set whichever button follows, so that leaving with Button2 shows that a changed
    // text is dropped.
    return onDo("TUPDeditDlg", [text, ok](QWidget *w) {
        auto *editor = static_cast<TUPDeditDlg *>(w);
        editor->Memo1->setPlainText(text);
        clickOn(ok ? editor->OkBtn : editor->Button2);
    });
}

// A site without an update says so in the list, in a row that cannot be chosen.
TEST_F(WizardTest, EmptySiteSaysItListsNoUpdate) {
    // The site does hold a file, but none that ends in .exe, so the listing itself succeeds and
    // only the choice of updates comes out empty.
    site.publish(QStringLiteral("notes.txt"), "text");
    run({onWizard([](Wizard *w) {
             clickOn(w->NextBtn);
             return true;
         }),
         onWizard([](Wizard *w) {
             if (!onPage(w, Wizard::UpdateListPage))
                 return false;
             EXPECT_EQ(
                 rowsOf(w->ListBox1),
                 QStringList{QStringLiteral("The site lists no update (no file ending in .exe).")});
             // The click's result is not checked here because the selection is tested next.
             // value(0) yields an empty string for an empty list, where an index would be out of
             // range; clickRow() then finds no row and returns false.
             clickRow(w->ListBox1, rowsOf(w->ListBox1).value(0));
             EXPECT_TRUE(w->ListBox1->selectedItems().isEmpty());
             EXPECT_FALSE(w->NextBtn->isEnabled());
             QTimer::singleShot(0, w, [w] { w->close(); });
             return true;
         })});
}

// Goes through the editor twice: OK with two lines replaces the single site by two, then leaving
// with the other button must keep both the list and the chosen entry.
TEST_F(WizardTest, SiteEditorOkReplacesTheListAndCancelKeepsIt) {
    const QStringList edited = {QStringLiteral("a.example/pub"), QStringLiteral("b.example/x")};
    const int result = run({
        onWizard([&](Wizard *w) {
            EXPECT_EQ(w->FtpSite->count(), 1);
            EXPECT_EQ(selectedSite(w->FtpSite), site.entry());
            clickOn(w->EditBtn);
            return true;
        }),
        editSites(edited.join(u'\n') + u'\n', true),
        onWizard([&](Wizard *w) {
            // The list held one site before, so a count of two tells that the edited text has been
            // taken over.
            if (w->FtpSite->count() != 2)
                return false;
            EXPECT_EQ(selectedSite(w->FtpSite), edited[0]);
            // Chooses the second entry, not the one selected after an edit, so that a list
            // refilled by the cancelled edit would show in the selection too.
            w->FtpSite->setCurrentIndex(1);
            clickOn(w->EditBtn);
            return true;
        }),
        editSites(QStringLiteral("changed/pub\n"), false),
        onWizard([&](Wizard *w) {
            // Nothing changes that could be waited for. The step is reached only after the
            // editor's step, and runs once the wizard is the active modal widget again, so the
            // editor has closed.
            EXPECT_EQ(w->FtpSite->count(), 2);
            EXPECT_EQ(selectedSite(w->FtpSite), edited[1]);
            QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kCancelled);
}

// Saving an empty text leaves no site to choose. Next must then answer with the message, stay on
// the start page with an empty list and remain enabled, so that the user can correct the sites.
TEST_F(WizardTest, EmptySiteListTellsOfTheHostName) {
    const int result = run({
        onWizard([](Wizard *w) {
            clickOn(w->EditBtn);
            return true;
        }),
        editSites(QString(), true),
        onWizard([](Wizard *w) {
            if (w->FtpSite->count() != 0)
                return false;
            clickOn(w->NextBtn);
            return true;
        }),
        answer(QStringLiteral("DNS lookup: invalid host name."), QMessageBox::Ok),
        onWizard([](Wizard *w) {
            EXPECT_TRUE(onPage(w, Wizard::StartPage));
            EXPECT_EQ(w->ListBox1->count(), 0);
            EXPECT_TRUE(w->NextBtn->isEnabled());
            QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kCancelled);
}

// Leaves the FTP dialog by Cancel once its log holds `text`.
ModalDriver::Step cancelSessionOnce(const QString &text) {
    // Asked on each poll until the log holds the text, so it also requires the dialog to stay open
    // after the failure for the user to read. The text is held by value, as the step outlives the
    // call.
    return on("TUPDftpDlg", [text](QWidget *dialog) {
        if (!part<QPlainTextEdit>(dialog, "Display")->toPlainText().contains(text))
            return false;
        clickOn(part<QPushButton>(dialog, "CancelBtn"));
        return true;
    });
}

// Lets two fetches fail in one run: first the listing of a directory that does not exist, then the
// download of an update without a signature. After each, the wizard must be on the page it started
// from with Next enabled.
TEST_F(WizardTest, FailedFetchesLeaveTheWizardOnItsPage) {
    site.publish(QStringLiteral("wzunsigned.exe"), "x", SignedSite::Signature::None);
    const QString missingDirectory = site.site().siteEntry(QStringLiteral("/missing"));
    const int result = run({
        onWizard([&](Wizard *w) {
            // The added entry gets index 1, after the fixture's own site at index 0, to which a
            // later step returns for the second fetch.
            w->FtpSite->addItem(missingDirectory);
            w->FtpSite->setCurrentIndex(1);
            clickOn(w->NextBtn);
            return true;
        }),
        cancelSessionOnce(QStringLiteral("Error = 550")),
        onWizard([](Wizard *w) {
            // Checked without waiting for a page: the wizard is active again only when the FTP
            // dialog has closed, and the failed listing must not have moved it.
            EXPECT_TRUE(onPage(w, Wizard::StartPage));
            EXPECT_EQ(w->ListBox1->count(), 0);
            EXPECT_TRUE(w->NextBtn->isEnabled());
            w->FtpSite->setCurrentIndex(0);
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([](Wizard *w) {
            if (!onPage(w, Wizard::UpdateListPage))
                return false;
            EXPECT_TRUE(clickRow(w->ListBox1, rowFor(QStringLiteral("wzunsigned.exe"), 1)));
            clickOn(w->NextBtn);
            return true;
        }),
        cancelSessionOnce(QStringLiteral("not started.")),
        onWizard([](Wizard *w) {
            EXPECT_TRUE(onPage(w, Wizard::UpdateListPage));
            EXPECT_TRUE(w->NextBtn->isEnabled()); // ready to try again
            EXPECT_EQ(w->SelectedFileName, QStringLiteral("wzunsigned.exe"));
            QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kCancelled);
    // The rejected download must not remain under its final name either.
    EXPECT_FALSE(LocalFiles::fileExists(SignedSite::localPath(QStringLiteral("wzunsigned.exe"))));
}

// Fetches the listing and chooses `row` on the wizard's list page.
std::vector<ModalDriver::Step> chooseRow(const QString &row) {
    // Callers append their own steps for what follows the download. The row is captured by value
    // because the returned steps run after this call has ended.
    return {
        onWizard([](Wizard *w) {
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([row](Wizard *w) {
            if (!onPage(w, Wizard::UpdateListPage))
                return false;
            EXPECT_TRUE(clickRow(w->ListBox1, row));
            clickOn(w->NextBtn);
            return true;
        }),
    };
}

TEST_F(WizardTest, NameThatIsNotAPlainFileIsRefused) {
    // The octal escape ends after three digits, so the "c" of "ctl" stays a letter; a hexadecimal
    // escape would take it as a further digit. The name thus holds one control character.
    const QString name = QStringLiteral("wz\001ctl.exe");
    site.publish(name, "x");
    std::vector<ModalDriver::Step> steps = chooseRow(rowFor(name, 1));
    // Only the beginning of the text is compared, which answer() cannot do, as it expects the
    // whole text.
    steps.push_back(on("QMessageBox", [](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("Refused"))) << box->text().toStdString();
        clickOn(box->button(QMessageBox::Ok));
        return true;
    }));
    // The refusal must leave the wizard on the list page, where another update can be chosen.
    steps.push_back(onWizard([](Wizard *w) {
        EXPECT_TRUE(onPage(w, Wizard::UpdateListPage));
        QTimer::singleShot(0, w, [w] { w->close(); });
        return true;
    }));
    EXPECT_EQ(run(std::move(steps)), Wizard::kCancelled);
}

// Names as the server sends them: a UTF-8 name shows as its characters with the columns in
// line, a name with spaces is taken whole, and either is fetched, verified and started.
struct ServerName {
    // Serves as the test's name, for which GoogleTest takes only letters, digits and underscores;
    // the file names below hold others.
    const char *label;
    const char *name; // UTF-8
};

class WizardNameTest : public WizardTest, public ::testing::WithParamInterface<ServerName> {};

// The update is a script that leaves a marker file, so the test can tell that it really ran and
// was not merely downloaded.
TEST_P(WizardNameTest, ShowsFetchesAndStartsTheUpdateByItsWholeName) {
    const QString name = QString::fromUtf8(GetParam().name);
    QTemporaryDir scratch;
    const QString marker = scratch.filePath(QStringLiteral("ran"));
    const QByteArray script = SignedSite::markerScript(marker);
    site.publish(name, script);
    site.publish(QStringLiteral("wzplain.exe"), "x");
    // The padding counts characters, not bytes: "wzÜber.exe" has 10 characters but 11 bytes in
    // UTF-8, so one space is added to reach 11, where counting bytes would add none.
    const QString row = rowFor(name, int(script.size()));
    const int result = run({
        onWizard([](Wizard *w) {
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([&](Wizard *w) {
            if (!onPage(w, Wizard::UpdateListPage))
                return false;
            // This name fills the 11 characters exactly and gives the columns a plain ASCII row to
            // be compared with.
            EXPECT_TRUE(rowsOf(w->ListBox1).contains(rowFor(QStringLiteral("wzplain.exe"), 1)));
            EXPECT_EQ(rowsOutOfColumns(w->ListBox1), QStringList());
            EXPECT_TRUE(clickRow(w->ListBox1, row)) << rowsOf(w->ListBox1).join(u'|').toStdString();
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([&](Wizard *w) {
            // Run Setup takes a click once the double-click interval has passed.
            if (!onPage(w, Wizard::UpdatePage) || !takesPresses(w->NextBtn))
                return false;
            EXPECT_EQ(toBytes8(w->SelectedFileName), name.toUtf8()); // the server's bytes
            clickOn(w->NextBtn);                                     // Run Setup
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kFinished);
    // The script runs in a process of its own and may write the marker after the wizard has
    // closed, so the test waits up to 10 seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 10000));
    EXPECT_TRUE(QFileInfo(SignedSite::localPath(name)).isExecutable());
}

INSTANTIATE_TEST_SUITE_P(Names, WizardNameTest,
                         ::testing::Values(ServerName{"Utf8", "wzGröße-Übung.exe"},
                                           ServerName{"ShortUtf8", "wzÜber.exe"},
                                           ServerName{"Spaces", "wz my update.exe"}),
                         [](const auto &testCase) { return std::string(testCase.param.label); });

// A site that requires TLS (nothing in the clear gets through), with encryption required and
// the site's CA named in the settings: the wizard lists, fetches, verifies and starts.
TEST_F(WizardTest, FetchesVerifiesAndStartsOverAnEncryptedSession) {
    const TestCertificates &certificates = TestCertificates::shared();
    ASSERT_TRUE(certificates.isReady()) << certificates.error().toStdString();
    // A second site beside the fixture's. "wztls.exe" is published only here, so finding its row
    // shows that the wizard lists this one.
    SignedSite encrypted(certificates.siteArguments(TestCertificates::Kind::Address));
    ASSERT_TRUE(encrypted.isReady());
    // Both variables must be set before run() creates the wizard, and they stay in force until the
    // test ends.
    const ScopedEnv mode("MWUPD_FTP_TLS", "require");
    const ScopedEnv ca("MWUPD_TLS_CA_FILE", certificates.caFile());
    QTemporaryDir scratch;
    const QString marker = scratch.filePath(QStringLiteral("ran"));
    const QByteArray script = SignedSite::markerScript(marker);
    const QString name = QStringLiteral("wztls.exe");
    encrypted.publish(name, script);
    const QString row = rowFor(name, int(script.size()));
    const int result = run({
        onWizard([](Wizard *w) {
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([&](Wizard *w) {
            if (!onPage(w, Wizard::UpdateListPage))
                return false;
            EXPECT_TRUE(clickRow(w->ListBox1, row)) << rowsOf(w->ListBox1).join(u'|').toStdString();
            clickOn(w->NextBtn);
            return true;
        }),
        onWizard([&](Wizard *w) {
            // A click given too early would be lost while the step counted as done; the wizard
            // would then stay open until the watchdog closed it and failed the test.
            if (!onPage(w, Wizard::UpdatePage) || !takesPresses(w->NextBtn))
                return false;
            clickOn(w->NextBtn); // Run Setup
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kFinished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 10000));
}

TEST_F(WizardTest, SetupThatCannotStartIsToldAndTheHostStays) {
    const QString name = QStringLiteral("wznostart.exe");
    // The interpreter does not exist, so the file downloads and verifies like any other and only
    // the attempt to execute it fails.
    const QByteArray script = "#!/nonexistent/interpreter\n";
    site.publish(name, script);
    std::vector<ModalDriver::Step> steps = chooseRow(rowFor(name, int(script.size())));
    steps.push_back(onWizard([](Wizard *w) {
        // A click comes after the double-click interval, in which Run Setup takes none.
        if (!onPage(w, Wizard::UpdatePage) || !takesPresses(w->NextBtn))
            return false;
        EXPECT_EQ(w->NextBtn->text(), QStringLiteral("Run Setup"));
        EXPECT_FALSE(w->BackBtn->isEnabled());
        clickOn(w->NextBtn);
        return true;
    }));
    steps.push_back(on("QMessageBox", [](QWidget *w) {
        auto *box = static_cast<QMessageBox *>(w);
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("Cannot start")))
            << box->text().toStdString();
        clickOn(box->button(QMessageBox::Ok));
        return true;
    }));
    // No step closes the wizard after the message box. It has to end by itself, with kCancelled
    // and not kFinished, and without a quit request for the host's application.
    EXPECT_EQ(run(std::move(steps)), Wizard::kCancelled);
    EXPECT_FALSE(quitRequested());
}

// Run Setup starts the file the download verified, wherever the updates directory would be
// worked out to lie by then: here a plain file named "updates" beside the host sends the
// download to the private directory, and is then replaced by a directory that holds a
// setup of the same name.
TEST_F(WizardTest, RunSetupStartsTheVerifiedFileAfterThePathChanged) {
    QTemporaryDir markers;
    const QString genuine = markers.filePath(QStringLiteral("genuine-ran"));
    const QString foreign = markers.filePath(QStringLiteral("foreign-ran"));
    const QString name = QStringLiteral("wzmoved.exe");
    const QByteArray script = SignedSite::markerScript(genuine);
    site.publish(name, script);
    const QString beside = homeDir() + QStringLiteral("updates");
    // Clears a directory left by an earlier run, which would keep the plain file from being
    // created.
    QDir(beside).removeRecursively();
    ASSERT_TRUE(QFile(beside).open(QIODevice::WriteOnly));
    // The precondition of the test: with a plain file in the way, the download goes to the private
    // directory.
    ASSERT_EQ(updatesDirectory(), privateUpdatesDirectory());

    std::vector<ModalDriver::Step> steps = chooseRow(rowFor(name, int(script.size())));
    steps.push_back(onWizard([&](Wizard *w) {
        // Run Setup takes a click once the double-click interval has passed.
        if (!onPage(w, Wizard::UpdatePage) || !takesPresses(w->NextBtn))
            return false;
        // The exchange happens when the download is verified and before Run Setup is clicked. The
        // plain file has to go first, as a directory cannot be made under a name in use.
        QFile::remove(beside);
        EXPECT_TRUE(QDir().mkpath(beside));
        QFile theirs(beside + u'/' + name);
        EXPECT_TRUE(theirs.open(QIODevice::WriteOnly));
        theirs.write(SignedSite::markerScript(foreign));
        // Made executable so that a wrong start would succeed and leave its marker; otherwise it
        // would only fail to run and the foreign check would prove nothing.
        theirs.setPermissions(theirs.permissions() | QFileDevice::ExeOwner);
        // Closed before the click so that the script is complete on disk; Linux also refuses to
        // execute a file that is open for writing.
        theirs.close();
        EXPECT_EQ(updatesDirectory(), beside) << "the path would now be worked out elsewhere";
        clickOn(w->NextBtn);
        return true;
    }));
    EXPECT_EQ(run(std::move(steps)), Wizard::kFinished);
    // Waiting for the genuine marker first makes sure that a setup has run before the absence of
    // the foreign one is judged.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(genuine); }, 10000));
    EXPECT_FALSE(QFile::exists(foreign));
    // Removed so that later tests do not find an updates directory beside the host.
    QDir(beside).removeRecursively();
}

// The message box comes before any step on the wizard, so the error must appear on opening and not
// at the first click on Next. It has to name the file, line, key and rejected value.
TEST_F(WizardTest, SettingsThatCannotBeUsedAreToldAtOnceAndNothingIsFetched) {
    const UserSettingsFile settings("ftp_mode = fast\n");
    const int result = run({
        on("QMessageBox",
           [&](QWidget *w) {
               auto *box = static_cast<QMessageBox *>(w);
               EXPECT_TRUE(
                   box->text().contains(QStringLiteral("Settings file %1, line 1, key ftp_mode: "
                                                       "\"fast\" is not an FTP mode")
                                            .arg(settings.path())))
                   << box->text().toStdString();
               clickOn(box->button(QMessageBox::Ok));
               return true;
           }),
        onWizard([](Wizard *w) {
            EXPECT_TRUE(onPage(w, Wizard::StartPage));
            EXPECT_FALSE(w->NextBtn->isEnabled());
            QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kCancelled);
    // The wizard's result alone would not show a connection made in the background, so the site's
    // log is searched for one.
    EXPECT_FALSE(site.site().log().contains(QStringLiteral("session opened")));
}

// With no trusted key, the wizard opens with the message box naming the key and the user's
// settings file; Next stays disabled and the site sees no connection.
TEST_F(WizardTest, NoTrustedKeyIsToldAtOpenAndNothingConnects) {
    ScriptedFtpServer server;
    // Points the wizard at a server that counts its connections, so that an attempt to fetch would
    // be noticed.
    const ScopedEnv siteHost("MWUPD_SITE_HOST", server.hostName());
    const ScopedEnv noKey("MWUPD_TRUSTED_KEY", nullptr);
    const QString userFile = userConfigRoot() + QStringLiteral("/marblewing/update.conf");
    const int result = run({
        on("QMessageBox",
           [&](QWidget *w) {
               auto *box = static_cast<QMessageBox *>(w);
               EXPECT_TRUE(box->text().contains(
                   QStringLiteral("Settings file %1, key trusted_keys: no trusted key is set")
                       .arg(userFile)))
                   << box->text().toStdString();
               clickOn(box->button(QMessageBox::Ok));
               return true;
           }),
        onWizard([](Wizard *w) {
            EXPECT_FALSE(w->NextBtn->isEnabled());
            // Next is clicked although it is disabled, to show that the click does nothing. It is
            // posted before the close and therefore delivered first.
            clickOn(w->NextBtn);
            QTimer::singleShot(0, w, [w] { w->close(); });
            return true;
        }),
    });
    EXPECT_EQ(result, Wizard::kCancelled);
    // Gives a connection still under way time to reach the server before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(server.connections(), 0);
}

} // namespace
