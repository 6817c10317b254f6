// The library's wizard in the language of the host's locale: the library installs its
// translations, and Qt's own, into the host's application for the length of the call and
// removes them afterwards. English under a locale without a translation.

#include "host/UpdateLibrary.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnusedTrustedKey.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    const char *name;
    QLocale locale;
    bool german;
};

// What the user reads on the way: the wizard's first page, the site editor, the Confirm box
// with Qt's own Yes.
const QStringList kEnglish = {
    " Update Wizard",
    "Next",
    "Back",
    "This wizard will download and start the install process for ",
    "Update Sites",
    "Ok",
    "Cancel",
    "Confirm",
    "Cancel Marblewing update?",
    "&Yes",
};
const QStringList kGerman = {
    " Update-Assistent",
    "Weiter",
    "Zurück",
    "Dieser Assistent lädt Marblewing-Updates herunter und startet ihre ",
    "Update-Sites",
    "OK",
    "Abbrechen",
    "Bestätigen",
    "Marblewing-Update abbrechen?",
    "&Ja",
};

// The host's default locale, put back after the test.
class HostLocale {
public:
    explicit HostLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~HostLocale() { QLocale::setDefault(QLocale::system()); }
};

class LibraryTranslationTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LibraryTranslationTest, WizardFollowsTheHostsLocaleForTheCall) {
    const HostLocale hostLocale(GetParam().locale);
    const ScopedEnv trustedKey("MWUPD_TRUSTED_KEY", unusedTrustedKey());
    const UpdateLibrary library(QStringLiteral(MWUPD_LIBRARY_FILE));
    ASSERT_TRUE(library.isLoaded()) << library.errorText().toStdString();
    QWidget host;
    host.setGeometry(100, 100, 800, 600);
    host.show();

    QStringList shown;
    ModalDriver driver({
        onDo("wizard::TUPDateMwDlg",
             [&](QWidget *w) {
                 shown << w->windowTitle() << part<QPushButton>(w, "NextBtn")->text()
                       << part<QPushButton>(w, "BackBtn")->text()
                       << part<QTextEdit>(w, "RichEdit1")->toPlainText().section(u'\n', 0, 0);
                 clickOn(part<QPushButton>(w, "EditBtn"));
             }),
        onDo("TUPDeditDlg",
             [&](QWidget *w) {
                 shown << w->windowTitle();
                 for (const QPushButton *button : w->findChildren<QPushButton *>())
                     shown << button->text();
                 pressKey(w, Qt::Key_Escape);
             }),
        onDo("wizard::TUPDateMwDlg",
             [](QWidget *w) { clickOn(part<QPushButton>(w, "CancelBtn")); }),
        onDo("QMessageBox",
             [&](QWidget *w) {
                 auto *box = static_cast<QMessageBox *>(w);
                 QAbstractButton *yes = box->button(QMessageBox::Yes);
                 shown << box->windowTitle() << box->text() << yes->text();
                 clickOn(yes);
             }),
    });
    library.update(&host);
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(shown, GetParam().german ? kGerman : kEnglish);
    // Nothing of the library's is left in the host's application.
    EXPECT_EQ(QCoreApplication::translate("TUPDeditDlg", "Update Sites"), u"Update Sites");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), u"&Yes");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LibraryTranslationTest,
    ::testing::Values(LocaleCase{"German", QLocale(QLocale::German, QLocale::Germany), true},
                      LocaleCase{"SwissGerman", QLocale(QLocale::German, QLocale::Switzerland),
                                 true},
                      LocaleCase{"French", QLocale(QLocale::French, QLocale::France), false},
                      LocaleCase{"C", QLocale::c(), false}),
    [](const ::testing::TestParamInfo<LocaleCase> &param) { return param.param.name; });

} // namespace
