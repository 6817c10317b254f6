// Window titles as the X server holds them: exactly each form's caption, with nothing
// appended by the platform.

#include "ftp/UPDFtpDlg.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/support/FtpSite.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnusedTrustedKey.h"
#include "tests/support/WaitUntil.h"
#include "tests/xserver/XServer.h"
#include "wizard/UPDateDlg.h"
#include "wizard/UPDedDlg.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Compares the captions held by the X server with the expected text, first for dialogs built in
// the test and then for the real program in a process of its own. For the program, the test finds
// windows by their exact title, clicks at fixed offsets from the dialog's corner to open the site
// editor and the selection, and waits for each title to appear. A last test compares the window's
// class with the desktop entry and looks for an icon. Both program tests use a temporary home,
// which must outlive the process.
struct TitleCase {
    const char *name;
    // Returns a new dialog that the caller must own; the test puts it into a unique_ptr declared
    // after `owner`, so it is destroyed before its parent.
    std::function<QDialog *(QWidget *owner)> make;
    const char *title;
};

void PrintTo(const TitleCase &c, std::ostream *os) {
    *os << c.name;
}

class FormTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(FormTitle, IsTheCaptionAlone) {
    if (!xserver::available())
        GTEST_SKIP() << "needs the xcb platform on an X server";
    const ScopedEnv trustedKey("MWUPD_TRUSTED_KEY", unusedTrustedKey());
    QWidget owner;
    std::unique_ptr<QDialog> form(GetParam().make(&owner));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    // The whole text is compared, including the space at the start of the wizard's caption, so
    // anything added before or after it fails.
    EXPECT_EQ(xserver::windowTitle(form.get()), QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormTitle,
    ::testing::Values(
        TitleCase{"Wizard", [](QWidget *o) { return new wizard::TUPDateMwDlg(o); },
                  " Update Wizard"},
        TitleCase{"FtpSession", [](QWidget *o) { return new TUPDftpDlg(o); }, "Marblewing FTP"},
        TitleCase{"SiteEditor", [](QWidget *o) { return new TUPDeditDlg(o); }, "Update Sites"},
        TitleCase{"Program", [](QWidget *o) { return new standalone::TUPDateMwDlg(o); },
                  "Marblewing Update Express"},
        TitleCase{"Selection",
                  [](QWidget *o) {
                      auto *selection = new standalone::TUPDdirectoryDlg(o);
                      // This dialog gets its caption from outside, so the case sets one itself and
                      // expects the same text back.
                      selection->setWindowTitle(QStringLiteral("srv/pub/marblewing"));
                      return selection;
                  },
                  "srv/pub/marblewing"}),
    [](const ::testing::TestParamInfo<TitleCase> &titleCase) {
        return std::string(titleCase.param.name);
    });

// The program as it starts: its dialog, its site editor and its selection dialog, read from
// the X server while the program runs in a process of its own.
// The real program's environment with its home, settings and data all in `home`.
QProcessEnvironment homeEnvironment(const QTemporaryDir &home) {
    // Starts from the test's own environment, because the program still needs such variables as
    // DISPLAY to reach the same X server. Only the four directories are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(variable), home.path());
    return environment;
}

// Starts the real program in `home` with that environment.
void startProgram(QProcess &program, const QProcessEnvironment &environment,
                  const QTemporaryDir &home) {
    // Environment and working directory count only if set before start(). ASSERT_TRUE leaves just
    // this function, so the caller goes on after a failed start and reports the missing window as
    // well.
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(MWUPDEXE_PATH), {});
    ASSERT_TRUE(program.waitForStarted());
}

TEST(ProgramTitles, AreTheCaptionsAlone) {
    if (!xserver::available())
        GTEST_SKIP() << "needs the xcb platform on an X server";
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    site.addFile(QStringLiteral("pub/marblewing/update.exe"), "MZ update");
    QTemporaryDir home;
    QProcessEnvironment environment = homeEnvironment(home);
    // Passed to the child process only; the environment of the test itself stays as it is.
    environment.insert(QStringLiteral("MWUPD_SITE_HOST"), site.hostName());
    environment.insert(QStringLiteral("MWUPD_TRUSTED_KEY"), unusedTrustedKey());
    QProcess program;
    startProgram(program, environment, home);

    // Gives the geometry of the first window with exactly this title. A default QRect is not
    // valid, so isValid() on the result tells whether there is such a window.
    const auto windowTitled = [](const QString &title) {
        for (const xserver::TopLevel &window : xserver::topLevels())
            if (window.title == title)
                return window.geometry;
        return QRect();
    };
    const auto showsExactly = [&windowTitled](const QString &title) {
        return waitUntil([&] { return windowTitled(title).isValid(); });
    };

    const QString caption = QStringLiteral("Marblewing Update Express");
    EXPECT_TRUE(showsExactly(caption)) << xserver::topLevelTitles().join(u'|').toStdString();
    const QRect dialog = windowTitled(caption);
    // Without the window there is no corner to count from, and the clicks would land on some other
    // part of the screen.
    if (dialog.isValid()) {
        // The offsets are tied to the form's layout: with the dialog's corner at (100, 100) this
        // click lands at (417, 160). Moving a button means changing its offset here too.
        xserver::clickAt(dialog.topLeft() + QPoint(317, 60)); // "..."
        EXPECT_TRUE(showsExactly(QStringLiteral("Update Sites")))
            << xserver::topLevelTitles().join(u'|').toStdString();
        const QRect editor = windowTitled(QStringLiteral("Update Sites"));
        if (editor.isValid())
            xserver::clickAt(editor.topLeft() + QPoint(253, 124)); // its Cancel
        // The site editor must be gone before Ok is clicked, since an open modal dialog keeps
        // input from the one beneath it.
        EXPECT_TRUE(waitUntil([&] { return !windowTitled("Update Sites").isValid(); }));
        xserver::clickAt(dialog.topLeft() + QPoint(221, 236)); // Ok
        // The selection dialog is known by its caption, which must be the site's entry for the
        // listed directory with nothing added.
        EXPECT_TRUE(showsExactly(site.siteEntry(QStringLiteral("/pub/marblewing"))))
            << xserver::topLevelTitles().join(u'|').toStdString();
    }

    // The program is still showing its dialogs, so it is killed. Waiting for its end comes before
    // `home` is removed, as the directory is its working directory.
    program.kill();
    program.waitForFinished();
}

// The program's window belongs to its menu entry (the class the entry names) and carries the
// updater's icon.
TEST(ProgramOnTheDesktop, MatchesItsDesktopEntryAndCarriesAnIcon) {
    if (!xserver::available())
        GTEST_SKIP() << "needs the xcb platform on an X server";
    QFile entry(QStringLiteral(MW_SOURCE_DIR "/standalone/marblewing-update-express.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QString startupClass;
    // section() from field 1 keeps everything after the first equals sign, so "StartupWMClass=abc"
    // gives "abc".
    for (const QString &line : QString::fromUtf8(entry.readAll()).split(u'\n'))
        if (line.startsWith(QLatin1String("StartupWMClass=")))
            startupClass = line.section(u'=', 1);
    // An empty value would also equal the class of a window that has none, so the comparison below
    // would prove nothing.
    ASSERT_FALSE(startupClass.isEmpty());

    QTemporaryDir home;
    QProcess program;
    startProgram(program, homeEnvironment(home), home);

    // Starts with an invalid geometry, which keeps the wait going until a window with the caption
    // has been copied into it.
    xserver::TopLevel shown{};
    EXPECT_TRUE(waitUntil([&] {
        for (const xserver::TopLevel &window : xserver::topLevels())
            if (window.title == u"Marblewing Update Express")
                shown = window;
        return shown.geometry.isValid();
    })) << xserver::topLevelTitles().join(u'|').toStdString();
    // Desktops use the window class to join a running window to its menu entry, so the two texts
    // must be identical.
    EXPECT_EQ(shown.wmClass, startupClass);
    EXPECT_TRUE(shown.hasIcon);

    program.kill();
    program.waitForFinished();
}

} // namespace
