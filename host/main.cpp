// mwhost: a small host program for the update library. It loads libMWupd.so, offers
// "Update..." in its main window, and ends when its event loop receives the quit request
// that a finished update posts. The command line is read before any window system is
// needed; --show-library loads the library, prints the file it came from and ends.

#include "common/CommandLine.h"
#include "common/DesktopIdentity.h"
#include "host/HostWindow.h"
#include "host/UpdateLibrary.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

int cannotLoad(const UpdateLibrary &library) {
    std::fprintf(stderr, "mwhost: cannot load the update library: %s\n",
                 qPrintable(library.errorText()));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    const QString name = QStringLiteral("mwhost");
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Loads the update library and calls it."));
    const QCommandLineOption libraryOption(QStringLiteral("library"),
                                           QStringLiteral("The update library to load."),
                                           QStringLiteral("path"));
    const QCommandLineOption updateOption(QStringLiteral("update"),
                                          QStringLiteral("Start the update at once."));
    const QCommandLineOption showLibraryOption(
        QStringLiteral("show-library"),
        QStringLiteral("Load the update library, print the file it was loaded from, and end."));
    options.addOption(libraryOption);
    options.addOption(updateOption);
    options.addOption(showLibraryOption);
    if (const std::optional<int> exitCode = readCommandLine(argc, argv, name, options))
        return *exitCode;

    if (options.isSet(showLibraryOption)) {
        // The default lookup starts from the program's directory, which a core application
        // knows without a window system.
        const QCoreApplication core(argc, argv);
        const UpdateLibrary library(options.value(libraryOption));
        if (!library.isLoaded())
            return cannotLoad(library);
        std::printf("%s\n", qPrintable(library.loadedFile()));
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(name);
    QApplication::setApplicationVersion(programVersion());
    // The wizard's windows carry the updater's icon; the host has no menu entry of its own.
    setDesktopIdentity();
    const UpdateLibrary library(options.value(libraryOption));
    if (!library.isLoaded())
        return cannotLoad(library);
    HostWindow window(library);
    window.show();
    if (options.isSet(updateOption))
        QTimer::singleShot(0, &window, &HostWindow::runUpdate);
    return QApplication::exec();
}
