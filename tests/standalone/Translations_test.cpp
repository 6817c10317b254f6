// The program's forms in the language of the locale the translations are installed for:
// German captions, the core's messages and Qt's own texts in German too, English for a
// language without a translation, and English again once the translations are removed.

#include "common/core/Translations.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/standalone/ProgramTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnv.h"
#include "wizard/UPDedDlg.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>
#include <memory>

namespace {

const QStringList kBuildTranslations = {QStringLiteral(MW_BINARY_DIR "/translations")};

// What the user reads in the program's dialog (opened without a trusted key, so that it
// tells of the missing key and offers only Close), the selection dialog and the site editor,
// and the first entry of a text box's menu, which is Qt's own text.
QStringList captionsNow() {
    standalone::TUPDateMwDlg dialog(nullptr);
    standalone::TUPDdirectoryDlg selection(nullptr);
    TUPDeditDlg editor(nullptr);
    const std::unique_ptr<QMenu> menu(editor.Memo1->createStandardContextMenu());
    return {dialog.Label1->text(),
            dialog.OkBtn->text(),
            dialog.CancelBtn->text(),
            dialog.MsgTxt->text().section(u' ', 0, 1),
            logLines(dialog).value(0).section(u':', 1, 1).section(u' ', 0, 3),
            selection.windowTitle(),
            selection.HeaderControl1->model()->headerData(1, Qt::Horizontal).toString(),
            editor.windowTitle(),
            editor.Button2->text(),
            menu->actions().value(0)->text().section(u'\t', 0, 0)};
}

const QStringList kEnglish = {
    "&Get update from:",  "Ok",   "Close",        "This utility", " no trusted key",
    "Marblewing Updates", "Size", "Update Sites", "Cancel",       "&Undo",
};
const QStringList kGerman = {
    "&Update holen von:", "OK",    "Schließen",    "Dieses Programm", " Es ist kein",
    "Marblewing-Updates", "Größe", "Update-Sites", "Abbrechen",       "&Rückgängig",
};

struct LocaleCase {
    const char *name;
    const char *locale;
    bool german;
};

class ProgramTranslationTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ProgramTranslationTest, FormsFollowTheLocaleUntilTheTranslationsAreRemoved) {
    const ScopedEnv noKey("MWUPD_TRUSTED_KEY", nullptr);
    EXPECT_EQ(captionsNow(), kEnglish);
    {
        const InstalledTranslations translations(QLocale(QLatin1String(GetParam().locale)),
                                                 kBuildTranslations);
        EXPECT_EQ(translations.file().isEmpty(), !GetParam().german);
        EXPECT_EQ(captionsNow(), GetParam().german ? kGerman : kEnglish);
    }
    EXPECT_EQ(captionsNow(), kEnglish);
}

// French: Qt has its own French texts, but the forms stay in one language.
INSTANTIATE_TEST_SUITE_P(Locales, ProgramTranslationTest,
                         ::testing::Values(LocaleCase{"German", "de_DE", true},
                                           LocaleCase{"AustrianGerman", "de_AT", true},
                                           LocaleCase{"French", "fr_FR", false},
                                           LocaleCase{"C", "C", false}),
                         [](const ::testing::TestParamInfo<LocaleCase> &param) {
                             return param.param.name;
                         });

} // namespace
