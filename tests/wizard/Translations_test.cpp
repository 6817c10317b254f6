// The library's wizard in the language of the host's locale: the library installs its
// translations, and Qt's own, into the host's application for the length of the call and
// removes them afterwards. English under a locale without a translation.

#include "host/UpdateLibrary.h"
#include "tests/support/ModalDriver.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

struct Captions {
    QString editorTitle;
    QStringList editorButtons;
    QString yes; // Qt's own text: the Confirm box's button
};

struct LocaleCase {
    const char *name;
    QLocale locale;
    Captions expected;
};

const Captions kEnglish = {
    QStringLiteral("Update Sites"), {"Ok", "Cancel"}, QStringLiteral("&Yes")};
const Captions kGerman = {
    QStringLiteral("Update-Sites"), {"OK", "Abbrechen"}, QStringLiteral("&Ja")};

// The host's default locale, put back after the test.
class HostLocale {
public:
    explicit HostLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~HostLocale() { QLocale::setDefault(QLocale::system()); }
};

class LibraryTranslationTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LibraryTranslationTest, WizardFollowsTheHostsLocaleForTheCall) {
    const Captions &expected = GetParam().expected;
    const HostLocale hostLocale(GetParam().locale);
    const UpdateLibrary library(QStringLiteral(MWUPD_LIBRARY_FILE));
    ASSERT_TRUE(library.isLoaded()) << library.errorText().toStdString();
    QWidget host;
    host.setGeometry(100, 100, 800, 600);
    host.show();

    Captions shown;
    ModalDriver driver({
        onDo("TUPDateMwDlg", [](QWidget *w) { clickOn(part<QPushButton>(w, "EditBtn")); }),
        onDo("TUPDeditDlg",
             [&](QWidget *w) {
                 shown.editorTitle = w->windowTitle();
                 for (const QPushButton *button : w->findChildren<QPushButton *>())
                     shown.editorButtons << button->text();
                 pressKey(w, Qt::Key_Escape);
             }),
        onDo("TUPDateMwDlg", [](QWidget *w) { clickOn(part<QPushButton>(w, "CancelBtn")); }),
        onDo("QMessageBox",
             [&](QWidget *w) {
                 QAbstractButton *yes = static_cast<QMessageBox *>(w)->button(QMessageBox::Yes);
                 shown.yes = yes->text();
                 clickOn(yes);
             }),
    });
    library.update(&host);
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(shown.editorTitle, expected.editorTitle);
    EXPECT_EQ(shown.editorButtons, expected.editorButtons);
    EXPECT_EQ(shown.yes, expected.yes);
    // Nothing of the library's is left in the host's application.
    EXPECT_EQ(QCoreApplication::translate("TUPDeditDlg", "Update Sites"), kEnglish.editorTitle);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), kEnglish.yes);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LibraryTranslationTest,
    ::testing::Values(LocaleCase{"German", QLocale(QLocale::German, QLocale::Germany), kGerman},
                      LocaleCase{"SwissGerman", QLocale(QLocale::German, QLocale::Switzerland),
                                 kGerman},
                      LocaleCase{"French", QLocale(QLocale::French, QLocale::France), kEnglish},
                      LocaleCase{"C", QLocale::c(), kEnglish}),
    [](const ::testing::TestParamInfo<LocaleCase> &param) { return param.param.name; });

} // namespace
