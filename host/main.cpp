// mwhost: a small host program for the update library. It loads libMWupd.so, offers
// "Update..." in its main window, and ends when its event loop receives the quit request
// that a finished update posts.

#include "HostWindow.h"
#include "UpdateLibrary.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mwhost"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Loads the update library and calls it."));
    options.addHelpOption();
    const QCommandLineOption libraryOption(QStringLiteral("library"),
                                           QStringLiteral("The update library to load."),
                                           QStringLiteral("path"));
    const QCommandLineOption updateOption(QStringLiteral("update"),
                                          QStringLiteral("Start the update at once."));
    options.addOption(libraryOption);
    options.addOption(updateOption);
    options.process(app);

    const UpdateLibrary library(options.value(libraryOption));
    if (!library.isLoaded()) {
        std::fprintf(stderr, "mwhost: cannot load the update library: %s\n",
                     qPrintable(library.errorText()));
        return 2;
    }
    HostWindow window(library);
    window.show();
    if (options.isSet(updateOption))
        QTimer::singleShot(0, &window, &HostWindow::runUpdate);
    return QApplication::exec();
}
