// The programs' command lines, read before any window system is needed: help and version on
// standard output with exit code 0, a wrong command line on standard error with exit code 2.

#include "tests/programs/ProgramRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// `name` becomes the last part of the test's name, so it has to be unique in the suite and made of
// letters, digits and underscores, as GoogleTest demands.
struct CommandLineCase {
    const char *name;
    // Only the text "mwhost" picks the host; the test takes any other text for MWUPDEXE.
    const char *program; // MWUPDEXE or mwhost
    QStringList arguments;
    int exitCode;
    QString expected; // found in standard output for code 0, in standard error otherwise
};

// The version compiled into the test, so the programs have to come from the same build. The line
// break closes the match: "mwhost 1.2\n" is not found in "mwhost 1.20\n".
QString versionLine(const char *program) {
    return QStringLiteral("%1 %2\n").arg(QLatin1String(program), QStringLiteral(MW_VERSION));
}

// The absolute path with symbolic links resolved, as the host has to print it. It is worked out
// while the cases are built, before a test runs, so the library has to exist by then.
QString libraryLine() {
    return QFileInfo(QStringLiteral(MWUPD_LIBRARY_FILE)).canonicalFilePath() + u'\n';
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

// Exit code 0 puts the expected text on standard output; code 2, as for --bogus, puts it on
// standard error.
TEST_P(CommandLineTest, EndsWithoutAWindowSystem) {
    const CommandLineCase &c = GetParam();
    const QString program = QLatin1String(c.program) == u"mwhost" ? QStringLiteral(MWHOST_FILE)
                                                                  : QStringLiteral(MWUPDEXE_PATH);
    const ProgramRun run = runWithoutDisplay(program, c.arguments);
    // Stops here for a run that crashed or was killed, whose exit code and output would only add
    // misleading failures.
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    const QString &expectedStream = c.exitCode == 0 ? run.out : run.err;
    const QString &otherStream = c.exitCode == 0 ? run.err : run.out;
    EXPECT_TRUE(expectedStream.contains(c.expected))
        << "expected " << c.expected.toStdString() << " in " << expectedStream.toStdString();
    // The other stream has to stay empty, so even a stray Qt warning beside a correct --help fails
    // the case.
    EXPECT_EQ(otherStream, QString());
}

// Shared by the cases of both programs, which therefore have to word this error alike.
const QString kUnknownBogus = QStringLiteral("Unknown option 'bogus'.");

// Qt's own -platform option has to be taken out before the program judges its arguments, or the
// version case behind it would end with code 2. QCommandLineParser's built-in help option would
// bring --help-all along; here it has to be refused like any unknown option.
INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"ProgramHelp", "MWUPDEXE", {"--help"}, 0, "--version"},
        CommandLineCase{"ProgramShortHelp", "MWUPDEXE", {"-h"}, 0, "Usage:"},
        CommandLineCase{"ProgramVersion", "MWUPDEXE", {"--version"}, 0, versionLine("MWUPDEXE")},
        CommandLineCase{"ProgramQtOptionPassesThrough",
                        "MWUPDEXE",
                        {"-platform", "offscreen", "--version"},
                        0,
                        versionLine("MWUPDEXE")},
        CommandLineCase{"ProgramUnknownOption", "MWUPDEXE", {"--bogus"}, 2, kUnknownBogus},
        CommandLineCase{"ProgramNoQtHelp", "MWUPDEXE", {"--help-all"}, 2, "'help-all'"},
        CommandLineCase{
            "ProgramArgument", "MWUPDEXE", {"stray"}, 2, "Unexpected argument 'stray'."},
        CommandLineCase{"HostHelp", "mwhost", {"--help"}, 0, "--library <path>"},
        CommandLineCase{"HostHelpNamesUpdate", "mwhost", {"--help"}, 0, "--update"},
        CommandLineCase{"HostVersion", "mwhost", {"--version"}, 0, versionLine("mwhost")},
        CommandLineCase{"HostUnknownOption", "mwhost", {"--bogus"}, 2, kUnknownBogus},
        CommandLineCase{"HostLibraryWithoutPath",
                        "mwhost",
                        {"--library"},
                        2,
                        "Missing value after '--library'."},
        CommandLineCase{"HostFindsTheBuiltLibrary", "mwhost", {"--show-library"}, 0, libraryLine()},
        CommandLineCase{"HostMissingLibrary",
                        "mwhost",
                        {"--library", "/nonexistent/libMWupd.so", "--show-library"},
                        2,
                        "cannot load the update library: /nonexistent/libMWupd.so"}),
    [](const ::testing::TestParamInfo<CommandLineCase> &param) { return param.param.name; });

// --settings tells the settings in effect with where each came from, the trusted keys by
// their ids and every problem, and exits with 1 when there is one; --help names the files,
// the variables and the manual.
struct SettingsCase {
    const char *name;
    // Value for MWUPD_SITE_HOST, null where the case gives no site.
    const char *site;
    // Whether the test's sample key is handed over in MWUPD_TRUSTED_KEY.
    bool trustedKey;
    QStringList arguments;
    int exitCode;
    QStringList expected; // each found in standard output
};

class SettingsOptionTest : public ::testing::TestWithParam<SettingsCase> {};

// The settings reach the program through the environment: runWithoutDisplay copies the test's own,
// so the variables have to be in place before the call. Its temporary home keeps the user's
// settings file out of the result.
TEST_P(SettingsOptionTest, TellsTheSettingsAndWhereTheyCameFrom) {
    const SettingsCase &c = GetParam();
    // "Ed", the key id 01..08 and 32 key bytes: minisign shows the id as 0807060504030201.
    const QByteArray key =
        (QByteArray("Ed") + QByteArray::fromHex("0102030405060708") + QByteArray(32, 'k'))
            .toBase64();
    const ScopedEnv site("MWUPD_SITE_HOST", c.site);
    const ScopedEnv trusted("MWUPD_TRUSTED_KEY", c.trustedKey ? key.constData() : nullptr);
    // A mode set in the tester's shell would otherwise displace the "(built in)" that the Sound
    // case expects.
    const ScopedEnv mode("MWUPD_FTP_MODE", nullptr);
    const ProgramRun run = runWithoutDisplay(QStringLiteral(MWUPDEXE_PATH), c.arguments);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
    // Looked for in standard output whatever the exit code, unlike in the suite above: a report
    // with problems is still the answer asked for. The order of the texts is not checked.
    for (const QString &expected : c.expected)
        EXPECT_TRUE(run.out.contains(expected))
            << "expected " << expected.toStdString() << " in " << run.out.toStdString();
}

// In Problems the port "x" is refused, so the site falls back to the built-in one, and the missing
// key is a second problem: exit code 1. Help has no key either but ends with 0. File names start
// at /marblewing because the folder before it changes with each run.
INSTANTIATE_TEST_SUITE_P(
    Program, SettingsOptionTest,
    ::testing::Values(
        SettingsCase{"Sound",
                     "ftp://127.0.0.1:2121/pub",
                     true,
                     {"--settings"},
                     0,
                     {"site = 127.0.0.1:2121/pub    (Environment variable MWUPD_SITE_HOST)",
                      "trusted_keys = key id 0807060504030201    (Environment variable "
                      "MWUPD_TRUSTED_KEY)",
                      "ftp_mode = passive    (built in)", "password = ********    (built in)",
                      "/marblewing/update.conf (not there)", "No problems."}},
        SettingsCase{"Problems",
                     "ftp://127.0.0.1:x",
                     false,
                     {"--settings"},
                     1,
                     {"site = ftp.marblewing.net/pub/marblewing    (built in)",
                      "Environment variable MWUPD_SITE_HOST: \"ftp://127.0.0.1:x\" is not a "
                      "site: the port \"x\" is not a number from 1 to 65535.",
                      "key trusted_keys: no trusted key is set"}},
        SettingsCase{"Help",
                     nullptr,
                     false,
                     {"--help"},
                     0,
                     {"--settings", "/marblewing/update.conf", "MWUPD_SITE_HOST (site)",
                      "MWUPD_FTP_PASSWORD (password)", "MWUPD_TRUSTED_KEY (trusted_keys)",
                      "MWUPD_FTP_MODE (ftp_mode)", "/marblewing/update.log", "man MWUPDEXE"}}),
    [](const ::testing::TestParamInfo<SettingsCase> &param) { return param.param.name; });

} // namespace
