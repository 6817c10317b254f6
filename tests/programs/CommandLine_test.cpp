// The programs' command lines, read before any window system is needed: help and version on
// standard output with exit code 0, a wrong command line on standard error with exit code 2.

#include "tests/programs/ProgramRun.h"
#include "tests/support/QtPrinters.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char *name;
    const char *program; // MWUPDEXE or mwhost
    QStringList arguments;
    int exitCode;
    QString expected; // found in standard output for code 0, in standard error otherwise
};

QString versionLine(const char *program) {
    return QStringLiteral("%1 %2\n").arg(QLatin1String(program), QStringLiteral(MW_VERSION));
}

QString libraryLine() {
    return QFileInfo(QStringLiteral(MWUPD_LIBRARY_FILE)).canonicalFilePath() + u'\n';
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, EndsWithoutAWindowSystem) {
    const CommandLineCase &c = GetParam();
    const QString program = QLatin1String(c.program) == u"mwhost" ? QStringLiteral(MWHOST_FILE)
                                                                  : QStringLiteral(MWUPDEXE_PATH);
    const ProgramRun run = runWithoutDisplay(program, c.arguments);
    ASSERT_TRUE(run.finished) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    const QString &expectedStream = c.exitCode == 0 ? run.out : run.err;
    const QString &otherStream = c.exitCode == 0 ? run.err : run.out;
    EXPECT_TRUE(expectedStream.contains(c.expected))
        << "expected " << c.expected.toStdString() << " in " << expectedStream.toStdString();
    EXPECT_EQ(otherStream, QString());
}

const QString kUnknownBogus = QStringLiteral("Unknown option 'bogus'.");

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

} // namespace
