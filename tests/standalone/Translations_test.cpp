// The program's forms in the language of the locale the translations are installed for:
// German captions, Qt's own texts in German too, English for a language without a
// translation, and English again once the translations are removed.

#include "common/Translations.h"
#include "standalone/UPDdirDlg.h"
#include "wizard/UPDedDlg.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QStringList kBuildTranslations = {QStringLiteral(MW_BINARY_DIR "/translations")};

struct Captions {
    QString selectionTitle;
    QString sizeColumn;
    QString editorTitle;
    QString cancel;
    QString undo; // the first entry of a text box's context menu: Qt's own text
};

Captions captionsNow() {
    standalone::TUPDdirectoryDlg selection(nullptr);
    TUPDeditDlg editor(nullptr);
    const std::unique_ptr<QMenu> menu(editor.Memo1->createStandardContextMenu());
    return {selection.windowTitle(),
            selection.HeaderControl1->model()->headerData(1, Qt::Horizontal).toString(),
            editor.windowTitle(), editor.Button2->text(), menu->actions().value(0)->text()};
}

const Captions kEnglish = {QStringLiteral("Marblewing Updates"), QStringLiteral("Size"),
                           QStringLiteral("Update Sites"), QStringLiteral("Cancel"),
                           QStringLiteral("&Undo")};
const Captions kGerman = {QStringLiteral("Marblewing-Updates"), QStringLiteral("Größe"),
                          QStringLiteral("Update-Sites"), QStringLiteral("Abbrechen"),
                          QStringLiteral("&Rückgängig")};

void expectCaptions(const Captions &shown, const Captions &expected) {
    EXPECT_EQ(shown.selectionTitle, expected.selectionTitle);
    EXPECT_EQ(shown.sizeColumn, expected.sizeColumn);
    EXPECT_EQ(shown.editorTitle, expected.editorTitle);
    EXPECT_EQ(shown.cancel, expected.cancel);
    EXPECT_TRUE(shown.undo.startsWith(expected.undo)) << shown.undo.toStdString();
}

struct LocaleCase {
    const char *name;
    const char *locale;
    bool german;
};

class ProgramTranslationTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ProgramTranslationTest, FormsFollowTheLocaleUntilTheTranslationsAreRemoved) {
    expectCaptions(captionsNow(), kEnglish);
    {
        const InstalledTranslations translations(QLocale(QLatin1String(GetParam().locale)),
                                                 kBuildTranslations);
        EXPECT_EQ(translations.file().isEmpty(), !GetParam().german);
        expectCaptions(captionsNow(), GetParam().german ? kGerman : kEnglish);
    }
    expectCaptions(captionsNow(), kEnglish);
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
