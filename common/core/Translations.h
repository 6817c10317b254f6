#pragma once

// The translations of the updater's own texts and of Qt's, chosen by a locale's languages
// and installed into the running application for as long as an InstalledTranslations lives.

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;

// The locale whose languages the texts follow: the application's default locale, which is
// the system's (LC_ALL, LC_MESSAGES, LANG, LANGUAGE) unless the program chose another. As with
// gettext, a messages locale of C or POSIX means English, whatever LANGUAGE lists.
QLocale textLocale();

// Where a binary looks for the updater's translations: the installed directory, reached from
// the binary's directory by `toInstalled` (a path relative to where the binary is installed),
// then the build tree's translations/ folder beside the folder of the binary.
QStringList translationDirs(const QString &binaryDir, const QString &toInstalled);

class InstalledTranslations {
public:
    // Loads marblewing_<language>.qm for the first of the locale's languages that has one in
    // the first of `dirs` holding it, and Qt's own qtbase_<language>.qm for the same locale
    // from Qt's translations directory, and installs both into the application. When the
    // updater has no translation for the locale nothing is installed, so every text,
    // Qt's too, stays English. Needs a QCoreApplication.
    InstalledTranslations(const QLocale &locale, const QStringList &dirs);
    // Removes the translators again.
    ~InstalledTranslations();
    InstalledTranslations(const InstalledTranslations &) = delete;
    InstalledTranslations &operator=(const InstalledTranslations &) = delete;

    // The updater's translation that was installed, empty when none was.
    QString file() const { return file_; }

private:
    std::vector<std::unique_ptr<QTranslator>> installed_;
    QString file_;
};
