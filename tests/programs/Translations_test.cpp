// The programs in the language of the system's locale: the German translation and Qt's own
// German texts under a German locale, English under C (whatever LANGUAGE lists, as with
// gettext) and for a language without a translation. The help is the text both programs
// show without a window system.

#include "tests/programs/ProgramRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    const char *name;
    const char *lcAll;
    const char *lcMessages;
    const char *lang;
    const char *language;
    bool german;
};

class ProgramLanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ProgramLanguageTest, HelpIsInTheLocalesLanguage) {
    const LocaleCase &c = GetParam();
    const ScopedEnv lcAll("LC_ALL", c.lcAll);
    const ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
    const ScopedEnv lang("LANG", c.lang);
    const ScopedEnv language("LANGUAGE", c.language);

    const ProgramRun program = runWithoutDisplay(QStringLiteral(MWUPDEXE_PATH), {"--help"});
    ASSERT_EQ(program.exitCode, 0) << program.err.toStdString();
    // The program's own description, and Qt's "Usage:".
    const QStringList expected =
        c.german ? QStringList{"Lädt ein Marblewing-Update von einer FTP-Site herunter, prüft es "
                               "und startet es.",
                               "Aufruf:"}
                 : QStringList{"Downloads, verifies and starts a Marblewing update from an FTP "
                               "site.",
                               "Usage:"};
    for (const QString &text : expected)
        EXPECT_TRUE(program.out.contains(text)) << program.out.toStdString();

    const ProgramRun host = runWithoutDisplay(QStringLiteral(MWHOST_FILE), {"--bogus"});
    EXPECT_EQ(host.exitCode, 2);
    EXPECT_TRUE(host.err.contains(c.german ? QStringLiteral("Unbekannte Option 'bogus'.")
                                           : QStringLiteral("Unknown option 'bogus'.")))
        << host.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ProgramLanguageTest,
    ::testing::Values(
        LocaleCase{"German", nullptr, nullptr, "de_DE.UTF-8", nullptr, true},
        LocaleCase{"AustrianGerman", nullptr, nullptr, "de_AT.UTF-8", nullptr, true},
        LocaleCase{"GermanMessagesOnly", nullptr, "de_DE.UTF-8", "C.UTF-8", nullptr, true},
        LocaleCase{"GermanFirstInLanguage", nullptr, nullptr, "en_US.UTF-8", "de:en", true},
        LocaleCase{"C", nullptr, nullptr, "C", nullptr, false},
        LocaleCase{"CWithGermanLanguage", nullptr, nullptr, "C.UTF-8", "de", false},
        LocaleCase{"AllCOverGerman", "C", nullptr, "de_DE.UTF-8", nullptr, false},
        LocaleCase{"FrenchWithoutTranslation", nullptr, nullptr, "fr_FR.UTF-8", nullptr, false},
        LocaleCase{"Unset", nullptr, nullptr, nullptr, nullptr, false}),
    [](const ::testing::TestParamInfo<LocaleCase> &param) { return param.param.name; });

} // namespace
