// MWUPDEXE: the standalone updater. Its hidden main form opens the updater dialog once the
// event loop runs; the program ends, with exit code 0, when that dialog has ended. The
// command line is read first, so that --help and --version work without a display.

#include "common/core/CommandLine.h"
#include "common/core/RunLog.h"
#include "common/core/Settings.h"
#include "common/core/SettingsReport.h"
#include "common/core/Translations.h"
#include "common/formkit/DesktopIdentity.h"
#include "common/formkit/ErrorBox.h"
#include "standalone/TerminationSignals.h"
#include "standalone/UpdMainWin.h"

#include <QApplication>

#include <cstdio>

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

// The help's last part: where the settings come from, where the log stays, the manual.
QString helpNotes() {
    QString notes = QCoreApplication::translate(
                        "MWUPDEXE", "Settings are read from these files, each overriding the "
                                    "ones before it:") +
                    u'\n';
    for (const QString &file : Settings::standardFiles())
        notes += QStringLiteral("  ") + file + u'\n';
    notes += QCoreApplication::translate("MWUPDEXE",
                                         "and from these environment variables, which override "
                                         "the files:") +
             u'\n';
    for (const Settings::KeyName &name : Settings::keyNames())
        notes += QStringLiteral("  %1 (%2)\n").arg(name.variable, name.key);
    notes += QCoreApplication::translate("MWUPDEXE",
                                         "--settings shows the settings in effect and where each "
                                         "came from.") +
             u'\n' +
             QCoreApplication::translate("MWUPDEXE", "Each run's session log is kept in %1.")
                 .arg(RunLog::defaultPath()) +
             u'\n' + QCoreApplication::translate("MWUPDEXE", "The manual: man MWUPDEXE") + u'\n';
    return notes;
}

// --settings: the report on standard output; 1 when the settings have problems.
int printSettings(int argc, char **argv, const QString &name, const QString &toTranslations) {
    int coreArgc = argc;
    const QCoreApplication core(coreArgc, argv);
    QCoreApplication::setApplicationName(name);
    const InstalledTranslations translations(
        textLocale(), translationDirs(QCoreApplication::applicationDirPath(), toTranslations));
    const QStringList files = Settings::standardFiles();
    const Settings::Snapshot settings = Settings::read(files);
    std::fputs(Settings::report(settings, files).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return settings.usable() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    const QString name = QStringLiteral("MWUPDEXE");
    const QString toTranslations = QStringLiteral(MW_TO_TRANSLATIONS);
    QCommandLineParser options;
    const QString settingsOption = QStringLiteral("settings");
    if (const std::optional<int> exitCode = readCommandLine(
            argc, argv, name, toTranslations, options,
            [&](QCommandLineParser &parser) {
                parser.setApplicationDescription(QCoreApplication::translate(
                    "MWUPDEXE",
                    "Downloads, verifies and starts a Marblewing update from an FTP site."));
                parser.addOption(QCommandLineOption(
                    settingsOption, QCoreApplication::translate(
                                        "MWUPDEXE", "Prints the settings in effect, where each "
                                                    "came from, and their problems; exits with "
                                                    "1 when there are problems.")));
            },
            helpNotes))
        return *exitCode;
    if (options.isSet(settingsOption))
        return printSettings(argc, argv, name, toTranslations);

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
