// The program's dialog against a real FTP site: the listing, the choice, the download with
// its progress, the signature check and the start; and every way it ends without a start.

#include "common/core/LocalFiles.h"
#include "common/core/MwError.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "common/formkit/FormKit.h"
#include "common/formkit/WindowHelpers.h"
#include "ftp/ListingParser.h"
#include "ftpclient/TFtpClient.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/standalone/ProgramTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/UserSettingsFile.h"
#include "wizard/UPDedDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using standalone::TUPDateMwDlg;
using standalone::TUPDdirectoryDlg;

namespace {

// Drives the program's dialog through whole sessions: Ok fetches the listing, the selection dialog
// gives the update, and its download is followed by the signature check and the start. Each test
// publishes files or changes settings, builds the dialog, and hands a ModalDriver the steps that
// act while exec() blocks; the helpers below make the common steps. Result 1 stands for a started
// update, 2 for every other ending checked here. Tests that must see inside a transfer wrap a
// handler of the FTP component and pass the call on to the original.
const QString kUpdate = QStringLiteral("sample.exe");

// The condition asks for the topmost modal window, so a step waits while the selection dialog or
// an error box lies over the dialog. The dialog is held by reference and must outlive the driver.
ModalDriver::Step dialogShown(TUPDateMwDlg &dialog, std::function<void()> act) {
    return when(
        "the dialog", [&dialog] { return topModal<TUPDateMwDlg>() == &dialog; }, std::move(act));
}

ModalDriver::Step pressOk(TUPDateMwDlg &dialog) {
    return dialogShown(dialog, [&dialog] { QTest::mouseClick(dialog.OkBtn, Qt::LeftButton); });
}

// Chooses the row of `name` in the selection dialog (Cancel when `name` is empty).
ModalDriver::Step choose(const QString &name) {
    return when(
        "the selection dialog", [] { return topModal<TUPDdirectoryDlg>() != nullptr; },
        [name] {
            // Looked up when the step acts; the window does not exist yet when the step is made.
            // The name is captured by value for the same reason: the caller's string may be gone
            // by then.
            TUPDdirectoryDlg *selection = topModal<TUPDdirectoryDlg>();
            // A row starts with the name and a space before the size, so "sample.exe " does not
            // match a row for "sample.exe2".
            const QList<QListWidgetItem *> rows =
                selection->ListBox1->findItems(name + u' ', Qt::MatchStartsWith);
            // A name without a row is reported and then cancelled as well, so the modal loop ends
            // instead of waiting for a choice.
            if (name.isEmpty() || rows.isEmpty()) {
                EXPECT_TRUE(name.isEmpty()) << "no row for " << name.toStdString();
                QTest::mouseClick(selection->CancelBtn, Qt::LeftButton);
                return;
            }
            const QListWidget *list = selection->ListBox1;
            // Rows are not widgets, so the click goes to the list's viewport at the centre of the
            // row.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(rows.first()).center());
            QTest::mouseClick(selection->OkBtn, Qt::LeftButton);
        });
}

// Looks at the last line alone, so the step waits until the text is the newest thing the dialog
// has to say.
ModalDriver::Step logShows(TUPDateMwDlg &dialog, const QString &text, std::function<void()> act) {
    return when(
        QStringLiteral("a log line with \"%1\"").arg(text),
        [&dialog, text] {
            // The emptiness check must come before last(), which needs at least one element.
            return dialog.isVisible() && !logLines(dialog).isEmpty() &&
                   logLines(dialog).last().contains(text);
        },
        std::move(act));
}

void press(QPushButton *button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Follows one successful session from Ok to the running update and compares what the user saw on
// the way: the log of both transfers, the progress display, the beeps and the files left behind.
TEST_F(ProgramTest, DownloadsVerifiesAndStartsTheChosenUpdate) {
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    // Large enough for several progress events.
    const QByteArray program =
        SignedSite::markerScript(marker) + "# " + QByteArray(300000, 'x') + "\n";
    site.publish(kUpdate, program);
    // Present on the site but not an update: the selection dialog must still have exactly one row.
    site.site().addFile(QStringLiteral("pub/marblewing/readme.txt"), "not an update\n");

    TUPDateMwDlg dialog(nullptr);
    EXPECT_EQ(selectedSite(dialog.FtpSite), site.entry());
    // What the dialog displayed right after one progress event, next to the count that event
    // carried.
    struct Shown {
        qint64 count;
        QString line;
        int bar;
        int logHeight;
    };
    std::vector<Shown> shown;
    const auto progress = dialog.FTP->OnProgress;
    dialog.FTP->OnProgress = [&](qint64 count, bool &abort) {
        // The dialog handles the event first, so the snapshot shows its effect. ExpectedSize is
        // positive during the update's download, which leaves the listing's events out.
        progress(count, abort);
        if (dialog.ExpectedSize > 0)
            shown.push_back({count, dialog.Panel1->text(), dialog.ProgressBar->value(),
                             dialog.display->height()});
    };
    QStringList listingLog;
    {
        ModalDriver driver(
            {pressOk(dialog),
             when(
                 "the selection dialog", [] { return topModal<TUPDdirectoryDlg>() != nullptr; },
                 [&] {
                     // Copied now, because the download starts the log afresh: at the end its
                     // first line names the updates directory, no longer "Connecting...".
                     listingLog = logLines(dialog);
                     TUPDdirectoryDlg *selection = topModal<TUPDdirectoryDlg>();
                     ASSERT_EQ(selection->ListBox1->count(), 1);
                     QTest::mouseClick(
                         selection->ListBox1->viewport(), Qt::LeftButton, {},
                         selection->ListBox1->visualItemRect(selection->ListBox1->item(0))
                             .center());
                     press(selection->OkBtn);
                 })});
        EXPECT_EQ(dialog.exec(), 1);
    }
    drainQuitRequest();

    ASSERT_GE(listingLog.size(), 3);
    EXPECT_EQ(listingLog.first(), u"Connecting...");
    EXPECT_EQ(listingLog.mid(listingLog.size() - 2), QStringList({QString(), u"OK..."_qs}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); })) << "the update did not run";
    // One beep for the finished listing, one for the finished download.
    EXPECT_EQ(beeps.heard, (std::vector<quint16>{MB_OK, MB_OK}));

    // The display is throttled: each event shows the count of that event or an earlier
    // one, and the transfer's end shows the final count.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front().line,
              QStringLiteral("%1 of %2 bytes").arg(shown.front().count).arg(program.size()));
    for (const Shown &s : shown) {
        // The first word of the line is the displayed count; the checks below use it, as the
        // event's own count may be ahead of it.
        const qint64 displayed = s.line.section(u' ', 0, 0).toLongLong();
        EXPECT_EQ(s.line, QStringLiteral("%1 of %2 bytes").arg(displayed).arg(program.size()));
        EXPECT_LE(displayed, s.count);
        // Integer division rounds down: of 300100 bytes, 299999 give 99, and 100 appears with the
        // full count alone.
        EXPECT_EQ(s.bar, static_cast<int>(displayed * 100 / program.size()));
        EXPECT_EQ(s.logHeight, 89);
    }
    // The last event must carry the whole size, or the final display checked next would prove
    // nothing about the end.
    EXPECT_EQ(shown.back().count, program.size());
    EXPECT_EQ(dialog.Panel1->text(), QStringLiteral("%1 of %1 bytes").arg(program.size()));
    EXPECT_EQ(dialog.ProgressBar->value(), 100);
    EXPECT_TRUE(dialog.ProgressBar->text().startsWith(u"100%"))
        << dialog.ProgressBar->text().toStdString();

    const QStringList log = logLines(dialog);
    // How much of the update arrived in how long.
    EXPECT_EQ(
        log.filter(QRegularExpression(QStringLiteral("^Received [0-9]+ KiB in [0-9.]+ s"))).size(),
        1)
        << log.join(u'\n').toStdString();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], updatesDirectoryLine(updatesDirectory()));
    EXPECT_EQ(log[1], u"Connecting...");
    EXPECT_EQ(log.last(), u"OK...");
    // The signature is fetched exactly once.
    EXPECT_TRUE(log.filter(QStringLiteral("RETR ") + signatureFileName(kUpdate)).size() == 1);
    EXPECT_TRUE(QFileInfo(SignedSite::localPath(kUpdate)).isExecutable());
    // The signature file is gone after the check, while the update stays and is executable.
    EXPECT_FALSE(LocalFiles::fileExists(signatureFileName(SignedSite::localPath(kUpdate))));
}

// Names as the server sends them: a UTF-8 name shows as its characters with the columns in
// line, a name with spaces is taken whole, and either is fetched, verified and started.
struct ServerName {
    const char *label;
    const char *name; // UTF-8
};

class ServerNameTest : public ProgramTest, public ::testing::WithParamInterface<ServerName> {};

// Publishes the name under test beside a short ASCII one, so the rows show whether the size column
// stays in line between them.
TEST_P(ServerNameTest, ShowsFetchesAndStartsTheUpdateByItsWholeName) {
    const QString name = QString::fromUtf8(GetParam().name);
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    const QByteArray program = SignedSite::markerScript(marker);
    site.publish(name, program);
    // Its content is one byte, which gives the size 1 in its row; it is not chosen.
    site.publish(kUpdate, "x");

    TUPDateMwDlg dialog(nullptr);
    QStringList rows;
    QStringList outOfColumns;
    ModalDriver driver(
        {pressOk(dialog),
         when(
             "the selection dialog", [] { return topModal<TUPDdirectoryDlg>() != nullptr; },
             [&] {
                 // This step reads the rows and leaves the dialog open for the next step, which
                 // makes the choice.
                 const QListWidget *list = topModal<TUPDdirectoryDlg>()->ListBox1;
                 rows = rowsOf(list);
                 outOfColumns = rowsOutOfColumns(list);
             }),
         choose(name)});
    EXPECT_EQ(dialog.exec(), 1) << logLines(dialog).join(u'\n').toStdString();
    drainQuitRequest();

    // A row is the name padded to 11 characters, a space, and the size right-aligned in 8. Padding
    // counts characters, not UTF-8 bytes: "Über.exe" has 8 characters in 9 bytes and gets 3
    // spaces. "Größe-Übung.exe" has 15, so it gets none and is not cut.
    const QString size = QString::number(program.size()).rightJustified(8);
    EXPECT_TRUE(rows.contains(name.leftJustified(11) + u' ' + size))
        << rows.join(u'|').toStdString();
    EXPECT_TRUE(
        rows.contains(kUpdate.leftJustified(11) + u' ' + QStringLiteral("1").rightJustified(8)));
    EXPECT_EQ(outOfColumns, QStringList());
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); })) << "the update did not run";
    EXPECT_TRUE(QFileInfo(SignedSite::localPath(name)).isExecutable());
}

INSTANTIATE_TEST_SUITE_P(Names, ServerNameTest,
                         ::testing::Values(ServerName{"Utf8", "Größe-Übung.exe"},
                                           ServerName{"ShortUtf8", "Über.exe"},
                                           ServerName{"Spaces", "my update.exe"}),
                         [](const auto &testCase) { return std::string(testCase.param.label); });

// A site that requires TLS, with encryption required and the site's CA named in the settings:
// listing, update and signature each arrive over an encrypted session, and the update starts.
TEST_F(ProgramTest, FetchesVerifiesAndStartsOverAnEncryptedSession) {
    const TestCertificates &certificates = TestCertificates::shared();
    ASSERT_TRUE(certificates.isReady()) << certificates.error().toStdString();
    // A second site beside the fixture's own, started with the test certificates.
    SignedSite encrypted(certificates.siteArguments(TestCertificates::Kind::Address));
    ASSERT_TRUE(encrypted.isReady());
    // Both settings are in place before the dialog is built and outlast it, since locals are
    // destroyed in reverse order.
    const ScopedEnv mode("MWUPD_FTP_TLS", "require");
    const ScopedEnv ca("MWUPD_TLS_CA_FILE", certificates.caFile());
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    encrypted.publish(kUpdate, SignedSite::markerScript(marker));

    TUPDateMwDlg dialog(nullptr);
    ModalDriver driver({pressOk(dialog), choose(kUpdate)});
    EXPECT_EQ(dialog.exec(), 1) << logLines(dialog).join(u'\n').toStdString();
    drainQuitRequest();
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); })) << "the update did not run";
    // The log the download left: the update's session and the signature's, both encrypted.
    EXPECT_EQ(logLines(dialog).filter(QStringLiteral("Encrypted with TLS")).size(), 2)
        << logLines(dialog).join(u'\n').toStdString();
}

// After a download that must not be started: one clear line, nothing started, no quit, and
// one press of Close ends the dialog.
struct Refusal {
    const char *name;
    // Puts the update on the site in the state that leads to the refusal; the marker is the file
    // its script would create if it ran.
    std::function<void(ProgramTest &, const QString &marker)> publish;
    // A function, because the table is built before any test has set up its directories, and one
    // of the lines holds a path that depends on them.
    std::function<QString()> line; // what the last log line holds
    // True for an update that passed its check and merely could not be started; one that failed
    // the check is deleted.
    bool updateKept;
};

class RefusalTest : public ProgramTest, public ::testing::WithParamInterface<Refusal> {};

// Waits for the refusal as the last log line, then looks at the buttons and files before the
// single press that ends the dialog. The marker is looked for after exec(), when the session is
// over.
TEST_P(RefusalTest, ShowsWhyStartsNothingAndCloseEnds) {
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    GetParam().publish(*this, marker);
    TUPDateMwDlg dialog(nullptr);
    ModalDriver driver({pressOk(dialog), choose(kUpdate), logShows(dialog, GetParam().line(), [&] {
                            EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
                            EXPECT_FALSE(dialog.OkBtn->isEnabled());
                            EXPECT_EQ(LocalFiles::fileExists(SignedSite::localPath(kUpdate)),
                                      GetParam().updateKept);
                            // Holds for each refusal, also where the update itself is kept.
                            EXPECT_FALSE(LocalFiles::fileExists(
                                signatureFileName(SignedSite::localPath(kUpdate))));
                            press(dialog.CancelBtn);
                        })});
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_FALSE(QFile::exists(marker));
}

const Refusal kRefusals[] = {
    {"Tampered",
     [](ProgramTest &t, const QString &marker) {
         // Signed first and extended afterwards, so the signature on the site belongs to the
         // shorter content.
         const QString path = t.site.publish(kUpdate, SignedSite::markerScript(marker));
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("echo tampered\n");
     },
     [] { return QStringLiteral("does not match its signature"); }, false},
    {"SignedByAnotherKey",
     [](ProgramTest &t, const QString &marker) {
         const QString path =
             t.site.publish(kUpdate, SignedSite::markerScript(marker), SignedSite::Signature::None);
         // The signature is well formed and fits the file, but its key is not one the program was
         // told to trust.
         SigningKey other;
         ASSERT_TRUE(other.sign(path));
     },
     [] { return QStringLiteral("Signature check failed"); }, false},
    {"NoSignatureOnTheSite",
     [](ProgramTest &t, const QString &marker) {
         t.site.publish(kUpdate, SignedSite::markerScript(marker), SignedSite::Signature::None);
     },
     [] { return missingSignatureMessage(kUpdate); }, false},
    {"VerifiedButNotAProgram",
     [](ProgramTest &t, const QString &) { t.site.publish(kUpdate, "plain text, no program\n"); },
     [] { return QStringLiteral("Cannot start ") + *updateFilePath(kUpdate); }, true},
};

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// Another file renamed over the update once all its bytes were in, while its signature is
// fetched: neither it nor the update starts, and the log says why.
TEST_F(ProgramTest, AnUpdateSwappedAfterItsCheckDoesNotStart) {
    // Separate markers for the update and its replacement show that neither of them ran.
    const QString marker = workDir.filePath(QStringLiteral("ran"));
    const QString foreign = workDir.filePath(QStringLiteral("foreign-ran"));
    site.publish(kUpdate, SignedSite::markerScript(marker));
    const QString theirs = workDir.filePath(QStringLiteral("theirs.exe"));
    {
        // The block closes the file before the dialog opens, so the whole script is on disk when
        // it is renamed.
        QFile script(theirs);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(SignedSite::markerScript(foreign));
        // Executable, so that a lacking permission cannot be what stops it.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    TUPDateMwDlg dialog(nullptr);
    const auto display = dialog.FTP->OnDisplay;
    dialog.FTP->OnDisplay = [&](QString &line) {
        // The request for the signature is logged when the update is complete and before its check
        // ends. rename() puts the other file under the same name in one step, without touching the
        // content already downloaded.
        if (line.contains(QStringLiteral("RETR ") + signatureFileName(kUpdate))) {
            EXPECT_EQ(::rename(QFile::encodeName(theirs).constData(),
                               QFile::encodeName(SignedSite::localPath(kUpdate)).constData()),
                      0);
        }
        display(line);
    };
    ModalDriver driver({pressOk(dialog), choose(kUpdate),
                        logShows(dialog, QStringLiteral("not the file that was verified"), [&] {
                            EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
                            press(dialog.CancelBtn);
                        })});
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(foreign));
}

// Settings that cannot be used: the dialog opens with the log naming the file or variable
// and the key, Ok cannot be pressed, and one press of Close ends it.
TEST_F(ProgramTest, SettingsThatCannotBeUsedAreToldAtOnce) {
    // One fault in the file and one in the environment, both set before the dialog is built,
    // because it reports them on opening.
    const UserSettingsFile settings("trusted_keys = RWQnotakey\n");
    const ScopedEnv mode("MWUPD_FTP_MODE", "fast");
    TUPDateMwDlg dialog(nullptr);
    ModalDriver driver({dialogShown(dialog, [&] {
        EXPECT_TRUE(dialog.display->isVisible());
        EXPECT_FALSE(dialog.MsgTxt->isVisible());
        // Long lines that name a file wrap, so they can be read without scrolling.
        EXPECT_EQ(dialog.display->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // The whole log is compared: both problems are told at once, rather than the second after
        // the first is mended.
        EXPECT_EQ(logLines(dialog),
                  QStringList(
                      {QStringLiteral("Settings file %1, line 1, key trusted_keys: \"RWQnotakey\" "
                                      "is not a minisign public key (the base64 line of "
                                      "a minisign .pub file).")
                           .arg(settings.path()),
                       QStringLiteral("Environment variable MWUPD_FTP_MODE: \"fast\" is "
                                      "not an FTP mode (passive or active).")}));
        EXPECT_FALSE(dialog.OkBtn->isEnabled());
        EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
        press(dialog.CancelBtn);
    })});
    EXPECT_EQ(dialog.exec(), 2);
    // The fixture's site logs each session, so this shows that the dialog did not connect.
    EXPECT_FALSE(site.site().log().contains(QStringLiteral("session opened")));
}

// With no trusted key, the dialog opens with the one problem that names the key and the
// user's settings file; Ok cannot be pressed and the site sees no connection.
TEST_F(ProgramTest, NoTrustedKeyIsToldAtOpenAndNothingConnects) {
    // Used for its count of connections; no reply is needed from it.
    ScriptedFtpServer server;
    const ScopedEnv siteHost("MWUPD_SITE_HOST", server.hostName());
    // A null value stands for an unset variable, so no key comes from the environment.
    const ScopedEnv noKey("MWUPD_TRUSTED_KEY", nullptr);
    // A valid file that says nothing of keys, which gives the message a path to name.
    const UserSettingsFile settings("[General]\nftp_mode = passive\n");
    TUPDateMwDlg dialog(nullptr);
    ModalDriver driver({dialogShown(dialog, [&] {
        const QStringList lines = logLines(dialog);
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(
            QStringLiteral("Settings file %1, key trusted_keys: no trusted key is set")
                .arg(settings.path())))
            << lines[0].toStdString();
        EXPECT_FALSE(dialog.OkBtn->isEnabled());
        // Tries both ways of pressing Ok, the mouse and the Return key; with the button disabled
        // neither may start a request.
        press(dialog.OkBtn);
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
        press(dialog.CancelBtn);
    })});
    EXPECT_EQ(dialog.exec(), 2);
    // Leaves time for a connection begun late to reach the server before they are counted.
    QTest::qWait(100);
    EXPECT_EQ(server.connections(), 0);
}

// A download that cannot begin, or a request that failed: one line; Cancel is pressed twice
// (the first press marks the session cancelled).
struct Stop {
    const char *name;
    // Also receives the dialog, because one case changes the dialog's site entry and not the site.
    std::function<void(ProgramTest &, TUPDateMwDlg &)> arrange;
    QString choice; // the update chosen in the selection dialog; none when empty
    std::function<QString()> line;
};

class StopTest : public ProgramTest, public ::testing::WithParamInterface<Stop> {};

// Unlike a refusal, the session still counts as open here: the button reads Cancel, the first
// press marks the session cancelled and the second closes.
TEST_P(StopTest, ShowsOneLineAndCancelTakesTwoPresses) {
    TUPDateMwDlg dialog(nullptr);
    // After the dialog is built, since the arrangement may change its site list.
    GetParam().arrange(*this, dialog);
    std::vector<ModalDriver::Step> steps{pressOk(dialog)};
    // A failed listing opens no selection dialog; a step waiting for one would hold up the steps
    // after it.
    if (!GetParam().choice.isEmpty())
        steps.push_back(choose(GetParam().choice));
    steps.push_back(logShows(dialog, GetParam().line(), [&] {
        EXPECT_EQ(dialog.CancelBtn->text(), u"Cancel");
        EXPECT_FALSE(dialog.OkBtn->isEnabled());
        // Forgets the beep of a finished listing, so the comparison below sees the press alone.
        beeps.heard.clear();
        press(dialog.CancelBtn);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
        EXPECT_EQ(logLines(dialog).mid(logLines(dialog).size() - 2),
                  QStringList({QString(), u"User cancelled session!"_qs}));
        EXPECT_EQ(beeps.heard, std::vector<quint16>{MB_ICONHAND});
        press(dialog.CancelBtn);
    }));
    ModalDriver driver(std::move(steps));
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_FALSE(LocalFiles::fileExists(kListingFileName));
}

const Stop kStops[] = {
    {"ServerError",
     [](ProgramTest &t, TUPDateMwDlg &d) {
         // A directory the site does not have; the request for it is answered with 550.
         d.FtpSite->setItemText(0, t.site.site().siteEntry(QStringLiteral("/pub/missing")));
     },
     QString(),
     [] {
         return QStringLiteral("Error = 550 (");
     }},
    {"UpdatesDirectoryCannotBeMade",
     [](ProgramTest &t, TUPDateMwDlg &) {
         t.site.publish(QStringLiteral("odd.exe"), "x");
         // Files where the directory beside the program and the private one would go.
         QFile beside(updatesDirectory());
         // Opening for writing creates an empty file under the directory's name, so no directory
         // can be made there.
         ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
         // The level above must exist before the file can be created in it.
         ASSERT_TRUE(QDir().mkpath(QFileInfo(privateUpdatesDirectory()).path()));
         QFile privateOne(privateUpdatesDirectory());
         ASSERT_TRUE(privateOne.open(QIODevice::WriteOnly));
     },
     QStringLiteral("odd.exe"),
     [] {
         return privateUpdatesDirectory() + QStringLiteral(" is not a directory; it is not used.");
     }},
    {"NotAPlainFileName",
     [](ProgramTest &t, TUPDateMwDlg &) { t.site.publish(QStringLiteral("odd\\name.exe"), "x"); },
     QStringLiteral("odd\\name.exe"),
     [] {
         // The backslash does not keep the name out of the selection dialog; the refusal comes
         // once it is chosen.
         return refusedNameMessage(QStringLiteral("odd\\name.exe"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Stops, StopTest, ::testing::ValuesIn(kStops),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// Cancelling the choice leads back to the first view with an empty log, and from there one press
// ends the dialog, as no request is left to cancel.
TEST_F(ProgramTest, NothingChosenShowsTheStartViewAndCancelEndsAtOnce) {
    site.publish(kUpdate, "x");
    TUPDateMwDlg dialog(nullptr);
    // The start view's buttons take clicks once the double-click interval has passed.
    const auto startViewTakesClicks = [&dialog] {
        return topModal<TUPDateMwDlg>() == &dialog && takesPresses(dialog.CancelBtn);
    };
    ModalDriver driver(
        {pressOk(dialog), choose(QString()), when("the start view", startViewTakesClicks, [&] {
             EXPECT_TRUE(dialog.MsgTxt->isVisible());
             EXPECT_TRUE(dialog.display->toPlainText().isEmpty());
             // The log is back at its full height; during a download it is 89.
             EXPECT_EQ(dialog.display->height(), 113);
             // Ok can start another fetch, but the site stays fixed: its list and the edit button
             // remain disabled.
             EXPECT_TRUE(dialog.OkBtn->isEnabled());
             EXPECT_FALSE(dialog.FtpSite->isEnabled());
             EXPECT_FALSE(dialog.EditBtn->isEnabled());
             press(dialog.CancelBtn);
         })});
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_EQ(beeps.heard, std::vector<quint16>{MB_OK});
    // The updates directory is not created before an update has been chosen.
    EXPECT_FALSE(LocalFiles::directoryExists(updatesDirectory()));
}

// The listing's end comes from inside the client's socket handler; the selection dialog's
// modal loop runs only once that handler has returned, from the event loop itself.
TEST_F(ProgramTest, TheSelectionDialogOpensOutsideTheClientsSocketHandler) {
    site.publish(kUpdate, "x");
    TUPDateMwDlg dialog(nullptr);
    // Empty until the selection dialog has opened, which keeps "not opened" apart from a count of
    // 0.
    std::optional<int> eventsRunning;
    ModalDriver driver(
        {pressOk(dialog),
         when(
             "the selection dialog", [] { return topModal<TUPDdirectoryDlg>() != nullptr; },
             [&] {
                 // The driver runs inside the selection dialog's modal loop.
                 eventsRunning = TFtpClient::eventsRunning();
                 press(topModal<TUPDdirectoryDlg>()->CancelBtn);
             }),
         when(
             "the start view", [&dialog] { return dialog.OkBtn->isEnabled(); },
             [&] { dialog.done(mrCancel); })});
    dialog.exec();
    ASSERT_TRUE(eventsRunning.has_value()) << "the selection dialog did not open";
    // Zero means that no handler of the client was still on the stack under the modal loop.
    // Otherwise the client would be held inside its own event for as long as the user takes to
    // choose.
    EXPECT_EQ(*eventsRunning, 0);
}

// Before Ok: Cancel (or Esc, which presses it) marks the session cancelled and then closes;
// the close box ends the dialog at once.
struct ReadyExit {
    const char *name;
    std::function<void(TUPDateMwDlg &)> press;
    // 2 where the first press just marks the session cancelled, 1 where it ends the dialog.
    int pressesToEnd;
};

class ReadyExitTest : public ProgramTest, public ::testing::WithParamInterface<ReadyExit> {};

// Adds the step for the first press when two are needed, then one that ends the dialog in either
// case.
TEST_P(ReadyExitTest, EndsWithModalResult2) {
    TUPDateMwDlg dialog(nullptr);
    std::vector<ModalDriver::Step> steps;
    if (GetParam().pressesToEnd == 2)
        steps.push_back(dialogShown(dialog, [&] {
            GetParam().press(dialog);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.CancelBtn->text(), u"Close");
            // The first press leaves the opening view as it was, with Ok still enabled; what
            // changes is the button's text, the log and the beep.
            EXPECT_TRUE(dialog.MsgTxt->isVisible());
            EXPECT_TRUE(dialog.OkBtn->isEnabled());
            EXPECT_EQ(logLines(dialog), QStringList({QString(), u"User cancelled session!"_qs}));
            EXPECT_EQ(beeps.heard, std::vector<quint16>{MB_ICONHAND});
        }));
    steps.push_back(dialogShown(dialog, [&] { GetParam().press(dialog); }));
    ModalDriver driver(std::move(steps));
    EXPECT_EQ(dialog.exec(), 2);
    // The beep belongs to marking the session cancelled, so the second press and the close box are
    // silent.
    EXPECT_EQ(beeps.heard.size(), GetParam().pressesToEnd == 2 ? 1u : 0u);
}

const ReadyExit kReadyExits[] = {
    {"CancelButton", [](TUPDateMwDlg &d) { press(d.CancelBtn); }, 2},
    {"Esc", [](TUPDateMwDlg &d) { QTest::keyClick(&d, Qt::Key_Escape); }, 2},
    {"CloseBox", [](TUPDateMwDlg &d) { d.close(); }, 1},
};

INSTANTIATE_TEST_SUITE_P(ReadyExits, ReadyExitTest, ::testing::ValuesIn(kReadyExits),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// After an edit accepted with Ok no site is selected, so the next fetch has no host: the
// component refuses to start and the standard error box says why.
TEST_F(ProgramTest, SiteEditLeavesNothingSelected) {
    TUPDateMwDlg dialog(nullptr);
    // Kept to show that accepting the editor unchanged leaves the entry itself as it was.
    const QString entry = selectedSite(dialog.FtpSite);
    QString errorText;
    ModalDriver driver({dialogShown(dialog, [&] { press(dialog.EditBtn); }),
                        when(
                            "the site editor", [] { return topModal<TUPDeditDlg>() != nullptr; },
                            [] { press(topModal<TUPDeditDlg>()->OkBtn); }),
                        dialogShown(dialog,
                                    [&] {
                                        EXPECT_EQ(dialog.FtpSite->count(), 1);
                                        EXPECT_EQ(dialog.FtpSite->itemText(0), entry);
                                        // A combo box index of -1 means no current item, although
                                        // the entry is still in the list.
                                        EXPECT_EQ(dialog.FtpSite->currentIndex(), -1);
                                        EXPECT_EQ(selectedSite(dialog.FtpSite), QString());
                                        press(dialog.OkBtn);
                                    }),
                        when(
                            "the error box", [] { return topModal<QMessageBox>() != nullptr; },
                            [&] {
                                errorText = topModal<QMessageBox>()->text();
                                // Closes the box by its result, without looking for its button.
                                topModal<QMessageBox>()->done(QMessageBox::Ok);
                            }),
                        dialogShown(dialog, [&] {
                            // The failed start left no host behind, and the dialog still takes
                            // presses.
                            EXPECT_TRUE(dialog.FTP->HostName.isEmpty());
                            press(dialog.CancelBtn);
                            press(dialog.CancelBtn);
                        })});
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_EQ(errorText, u"DNS lookup: invalid host name.");
}

// An exception raised inside a handler is shown in the error box and the dialog carries on:
// here the beep of the first Cancel press raises, before the press changes anything.
TEST_F(ProgramTest, ExceptionInAHandlerShowsTheErrorBoxAndTheDialogGoesOn) {
    TUPDateMwDlg dialog(nullptr);
    // Replaces the fixture's recorder, so every beep raises from here on.
    SetBeepObserver([](quint16) { throw MwError(QStringLiteral("No sound device.")); });
    QString errorText;
    ModalDriver driver({dialogShown(dialog, [&] { press(dialog.CancelBtn); }),
                        when(
                            "the error box", [] { return topModal<QMessageBox>() != nullptr; },
                            [&] {
                                errorText = topModal<QMessageBox>()->text();
                                topModal<QMessageBox>()->done(QMessageBox::Ok);
                            }),
                        dialogShown(dialog, [&] {
                            // Still false: the beep comes before the state change, so the
                            // exception left the press without effect.
                            EXPECT_FALSE(dialog.Cancelled);
                            // Without the raising observer the same press now goes through; the
                            // one after it closes the dialog.
                            SetBeepObserver(nullptr);
                            press(dialog.CancelBtn);
                            EXPECT_TRUE(dialog.Cancelled);
                            press(dialog.CancelBtn);
                        })});
    EXPECT_EQ(dialog.exec(), 2);
    EXPECT_EQ(errorText, u"No sound device.");
}

} // namespace
