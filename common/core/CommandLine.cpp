#include "common/core/CommandLine.h"

#include "common/core/Translations.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#ifndef MW_VERSION
#error "MW_VERSION must be defined by the build"
#endif

namespace {

// The options QGuiApplication and QApplication take from the command line themselves. They
// are accepted here, hidden from the help, and left in argv for the application.
const char *const kQtOptionsWithValue[] = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "qwindowicon",
    "qwindowtitle",    "display",
    "geometry",        "style",
    "stylesheet",      "session",
    "qmljsdebugger",
};
const char *const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void addHidden(QCommandLineParser &parser, const char *name, bool takesValue) {
    QCommandLineOption option(QString::fromLatin1(name));
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

void printTo(FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

QString programVersion() {
    return QStringLiteral(MW_VERSION);
}

std::optional<int> readCommandLine(int argc, char **argv, const QString &programName,
                                   const QString &toTranslations, QCommandLineParser &parser,
                                   const std::function<void(QCommandLineParser &)> &addOptions,
                                   const std::function<QString()> &helpNotes) {
    // The parser takes the program's name for its help from a core application; a core
    // application needs no window system, and it is gone before the GUI one is made. The
    // translations are installed into it before any text of the help is made.
    int coreArgc = argc;
    const QCoreApplication core(coreArgc, argv);
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(programVersion());
    const InstalledTranslations translations(
        textLocale(), translationDirs(QCoreApplication::applicationDirPath(), toTranslations));
    addOptions(parser);

    // Qt's options are written with one dash; "-abc" is the option "abc", not "-a -b -c".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Not addHelpOption(): its --help-all would promise Qt's options, whose help only a GUI
    // application can give.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("CommandLine", "Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    for (const char *name : kQtOptionsWithValue)
        addHidden(parser, name, true);
    for (const char *name : kQtFlags)
        addHidden(parser, name, false);

    const QString tryHelp =
        QCoreApplication::translate("CommandLine", "Try '%1 --help' for more information.")
            .arg(programName) +
        u'\n';
    if (!parser.parse(QCoreApplication::arguments())) {
        printTo(stderr, programName + QStringLiteral(": ") + parser.errorText() + u'\n' + tryHelp);
        return 2;
    }
    if (parser.isSet(help)) {
        printTo(stdout, parser.helpText() + u'\n' +
                            QCoreApplication::translate("CommandLine",
                                                        "Qt's own options, such as -platform "
                                                        "NAME and -style NAME, are accepted as "
                                                        "well.") +
                            u'\n' + (helpNotes ? u'\n' + helpNotes() : QString()));
        return 0;
    }
    if (parser.isSet(version)) {
        printTo(stdout, programName + u' ' + programVersion() + u'\n');
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printTo(stderr, QCoreApplication::translate("CommandLine", "%1: Unexpected argument '%2'.")
                                .arg(programName, parser.positionalArguments().constFirst()) +
                            u'\n' + tryHelp);
        return 2;
    }
    return std::nullopt;
}
