// The main of every test program: a QApplication on the offscreen platform, so widget
// tests can run modal dialogs (a QCoreApplication in the areas without widgets, built
// without MW_TEST_WIDGETS), and GoogleTest on top. The XDG settings and data
// directories point into a temporary directory, so no test reads the machine's or the
// user's settings files or writes to the user's data or state directory. The locale is C, so that
// texts are English.
#ifdef MW_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir xdg;
    if (!xdg.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(xdg.filePath(QStringLiteral("etc-xdg"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("data"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(xdg.filePath(QStringLiteral("state"))));
    // English texts whatever the machine's language: the tests compare the forms' texts,
    // and the programs and the library they start take their language from the locale.
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
#ifdef MW_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
