// mwhost: a small host program for the update library. It loads libMWupd.so, offers
// "Update..." in its main window, and ends when its event loop receives the quit request
// that a finished update posts. The command line is read before any window system is
// needed; --show-library loads the library, prints the file it came from and ends.

#include "common/core/CommandLine.h"
#include "common/core/Translations.h"
#include "common/formkit/DesktopIdentity.h"
#include "host/HostWindow.h"
#include "host/UpdateLibrary.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

int cannotLoad(const UpdateLibrary &library) {
    std::fputs(qPrintable(QCoreApplication::translate("mwhost",
                                                      "mwhost: cannot load the update library: %1")
                              .arg(library.errorText()) +
                          u'\n'),
               stderr);
    return 2;
}

const QString kLibraryOption = QStringLiteral("library");
const QString kUpdateOption = QStringLiteral("update");
const QString kShowLibraryOption = QStringLiteral("show-library");

void addOptions(QCommandLineParser &options) {
    options.setApplicationDescription(
        QCoreApplication::translate("mwhost", "Loads the update library and calls it."));
    options.addOption({kLibraryOption,
                       QCoreApplication::translate("mwhost", "The update library to load."),
                       QCoreApplication::translate("mwhost", "path")});
    options.addOption(
        {kUpdateOption, QCoreApplication::translate("mwhost", "Start the update at once.")});
    options.addOption({kShowLibraryOption,
                       QCoreApplication::translate("mwhost", "Load the update library, print the "
                                                             "file it was loaded from, and end.")});
}

} // namespace

int main(int argc, char **argv) {
    const QString name = QStringLiteral("mwhost");
    const QString toTranslations = QStringLiteral(MW_TO_TRANSLATIONS);
    QCommandLineParser options;
    if (const std::optional<int> exitCode =
            readCommandLine(argc, argv, name, toTranslations, options, addOptions))
        return *exitCode;

    if (options.isSet(kShowLibraryOption)) {
        // The default lookup starts from the program's directory, which a core application
        // knows without a window system.
        const QCoreApplication core(argc, argv);
        const InstalledTranslations translations(
            textLocale(), translationDirs(QCoreApplication::applicationDirPath(), toTranslations));
        const UpdateLibrary library(options.value(kLibraryOption));
        if (!library.isLoaded())
            return cannotLoad(library);
        std::printf("%s\n", qPrintable(library.loadedFile()));
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
    QApplication::setApplicationVersion(programVersion());
    const InstalledTranslations translations(
        textLocale(), translationDirs(QCoreApplication::applicationDirPath(), toTranslations));
    // The wizard's windows carry the updater's icon; the host has no menu entry of its own.
    setDesktopIdentity();
    const UpdateLibrary library(options.value(kLibraryOption));
    if (!library.isLoaded())
        return cannotLoad(library);
    HostWindow window(library);
    window.show();
    if (options.isSet(kUpdateOption))
        QTimer::singleShot(0, &window, &HostWindow::runUpdate);
    return QApplication::exec();
}
