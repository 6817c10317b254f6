/*
 * Picks the language of the program's texts and keeps the matching translators installed while an
 * InstalledTranslations lives. Qt's own translation is looked for only after the program's has
 * been found, and the destructor removes what the constructor installed.
 */
#include "common/core/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const QString kFilePrefix = QStringLiteral("marblewing");
const QString kQtFilePrefix = QStringLiteral("qtbase");
const QString kSeparator = QStringLiteral("_");
} // namespace

QLocale textLocale() {
    const QLocale chosen;
    // A default-constructed QLocale is the application's default, so a difference from the
    // system's means the program set one.
    if (chosen != QLocale::system())
        return chosen;
    // The first variable that is not empty decides; when all three are empty, the result is the C
    // locale.
    QByteArray messages = qgetenv("LC_ALL");
    if (messages.isEmpty())
        messages = qgetenv("LC_MESSAGES");
    if (messages.isEmpty())
        messages = qgetenv("LANG");
    if (messages.isEmpty() || messages == "C" || messages == "POSIX" || messages.startsWith("C."))
        return QLocale::c();
    return chosen;
}

QStringList translationDirs(const QString &binaryDir, const QString &toInstalled) {
    // cleanPath resolves the "..": for /b/bin the second directory is /b/translations.
    return {QDir::cleanPath(binaryDir + u'/' + toInstalled),
            QDir::cleanPath(binaryDir + QStringLiteral("/../translations"))};
}

InstalledTranslations::InstalledTranslations(const QLocale &locale, const QStringList &dirs) {
    if (locale.language() == QLocale::C)
        return;
    auto own = std::make_unique<QTranslator>();
    bool found = false;
    for (const QString &dir : dirs) {
        found = own->load(locale, kFilePrefix, kSeparator, dir);
        if (found)
            break;
    }
    if (!found)
        return;
    file_ = own->filePath();
    // Qt's own texts (the buttons of message boxes, the parser's help) in the same language,
    // when Qt ships them; the form stays in one language either way.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, kQtFilePrefix, kSeparator,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installed_.push_back(std::move(qt));
    // Installed last, so asked first: the updater's texts before Qt's.
    installed_.push_back(std::move(own));
    // The application does not take ownership of a translator, so installed_ has to keep them
    // alive.
    for (const std::unique_ptr<QTranslator> &translator : installed_)
        QCoreApplication::installTranslator(translator.get());
}

InstalledTranslations::~InstalledTranslations() {
    for (const std::unique_ptr<QTranslator> &translator : installed_)
        QCoreApplication::removeTranslator(translator.get());
}
