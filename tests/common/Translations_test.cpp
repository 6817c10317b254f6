// The core's messages, made without widgets, in the language of the installed translation:
// an error text captured where a call failed, a line of the log and a settings problem in
// German, in English again once the translation is removed.

#include "common/core/LocalFiles.h"
#include "common/core/Settings.h"
#include "common/core/Translations.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CoreTranslationTest, MessagesFollowTheInstalledTranslation) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.conf"));
    {
        const InstalledTranslations german(QLocale(QLocale::German, QLocale::Germany),
                                           {QStringLiteral(MW_BINARY_DIR "/translations")});
        ASSERT_FALSE(german.file().isEmpty());
        EXPECT_TRUE(LocalFiles::readWholeFile(missing).errorText().startsWith(
            QStringLiteral("Fehler beim Öffnen von ") + missing + QStringLiteral(": ")));
        EXPECT_EQ(LocalFiles::deletingLine(QStringLiteral("/u/setup.exe")),
                  QStringLiteral("setup.exe wird gelöscht..."));
        // A settings problem, its place and its reason both.
        Settings::Snapshot settings;
        Settings::readFileText(QStringLiteral("update.conf"), "ftp_mode = fast\n", settings);
        EXPECT_EQ(settings.problems,
                  QStringList{QStringLiteral("Einstellungsdatei update.conf, Zeile 1, Schlüssel "
                                             "ftp_mode: „fast“ ist kein FTP-Modus (passive oder "
                                             "active).")});
    }
    EXPECT_TRUE(LocalFiles::readWholeFile(missing).errorText().startsWith(
        QStringLiteral("Cannot open ") + missing + QStringLiteral(": ")));
    EXPECT_EQ(LocalFiles::deletingLine(QStringLiteral("/u/setup.exe")),
              QStringLiteral("Deleting setup.exe..."));
}

} // namespace
