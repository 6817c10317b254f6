// MWUPDEXE: the standalone updater. Its hidden main form opens the updater dialog once the
// event loop runs; the program ends, with exit code 0, when that dialog has ended. The
// command line is read first, so that --help and --version work without a display.

#include "common/core/CommandLine.h"
#include "common/core/Translations.h"
#include "common/formkit/DesktopIdentity.h"
#include "common/formkit/ErrorBox.h"
#include "standalone/TerminationSignals.h"
#include "standalone/UpdMainWin.h"

#include <QApplication>

namespace {

// Shows an error that escapes an event handler in the standard message box, so that no
// exception crosses the event loop, and carries on.
class TUpdApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        bool handled = false;
        runGuarded(nullptr, [&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int main(int argc, char **argv) {
    const QString name = QStringLiteral("MWUPDEXE");
    const QString toTranslations = QStringLiteral(MW_TO_TRANSLATIONS);
    QCommandLineParser options;
    if (const std::optional<int> exitCode = readCommandLine(
            argc, argv, name, toTranslations, options, [](QCommandLineParser &parser) {
                parser.setApplicationDescription(QCoreApplication::translate(
                    "MWUPDEXE",
                    "Downloads, verifies and starts a Marblewing update from an FTP site."));
            }))
        return *exitCode;

    TUpdApplication app(argc, argv);
    QApplication::setApplicationName(name);
    QApplication::setApplicationVersion(programVersion());
    // The texts in the system's language where there is a translation for it, else English.
    const InstalledTranslations translations(
        textLocale(), translationDirs(QCoreApplication::applicationDirPath(), toTranslations));
    setDesktopIdentity();
    // No display name: the xcb platform would append it to every window title.
    // The main form is never shown, so no window closing may end the program: it ends when
    // the main form's timer handler closes the form after the dialog.
    QApplication::setQuitOnLastWindowClosed(false);
    runGuarded(nullptr, [] {
        standalone::TerminationSignals terminationSignals;
        standalone::TUpdMain mainForm;
        QApplication::exec();
    });
    return 0;
}
