// The Debian package as a user's machine gets it: extracted with dpkg-deb into a temporary
// root, its files where the system looks for them, its programs running from there, its
// desktop files accepted by the validators. The package is named by MW_PACKAGE_FILE
// (scripts/test.sh makes one from a Release build); without it the tests skip.

#include "tests/programs/ProgramRun.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kPrivateDir = QStringLiteral("usr/lib/" MW_MULTIARCH "/marblewing");
const QString kDesktopFile =
    QStringLiteral("usr/share/applications/marblewing-update-express.desktop");
const QString kMetainfoFile =
    QStringLiteral("usr/share/metainfo/net.marblewing.update_express.metainfo.xml");
const QString kExampleFile =
    QStringLiteral("usr/share/doc/" MW_PACKAGE_NAME "/examples/update.conf");

class PackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        packageFile = qEnvironmentVariable("MW_PACKAGE_FILE");
        if (packageFile.isEmpty())
            return;
        root = std::make_unique<QTemporaryDir>();
        extracted =
            run(QStringLiteral("dpkg-deb"), {"-x", packageFile, root->path()}).exitCode == 0;
    }
    static void TearDownTestSuite() { root.reset(); }

    void SetUp() override {
        if (packageFile.isEmpty())
            GTEST_SKIP() << "MW_PACKAGE_FILE names no package: run scripts/test.sh, or cpack -G "
                            "DEB in a Release build and set MW_PACKAGE_FILE to the .deb";
        ASSERT_TRUE(extracted) << "dpkg-deb -x failed on " << packageFile.toStdString();
    }

    static ProgramRun run(const QString &program, const QStringList &arguments) {
        return runWithoutDisplay(program, arguments);
    }
    static QString inRoot(const QString &relative) { return root->filePath(relative); }

    static inline QString packageFile;
    static inline std::unique_ptr<QTemporaryDir> root;
    static inline bool extracted = false;
};

TEST_F(PackageTest, HoldsExactlyTheInstalledFiles) {
    QStringList files;
    QDirIterator it(root->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root->path()).relativeFilePath(it.next());
    files.sort();
    // Only MWUPDEXE on the PATH; the library and its host off the PATH and the linker's path.
    QStringList expected{
        QStringLiteral("usr/bin/MWUPDEXE"),
        kPrivateDir + QStringLiteral("/libMWupd.so"),
        kPrivateDir + QStringLiteral("/mwhost"),
        kDesktopFile,
        kExampleFile,
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/marblewing-update-express.svg"),
        QStringLiteral("usr/share/man/man1/MWUPDEXE.1.gz"),
        kMetainfoFile,
    };
    expected.sort();
    EXPECT_EQ(files, expected);
}

TEST_F(PackageTest, ProgramRunsFromThePackage) {
    const ProgramRun version = run(inRoot(QStringLiteral("usr/bin/MWUPDEXE")), {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("MWUPDEXE " MW_VERSION "\n"));
}

TEST_F(PackageTest, HostLoadsTheLibraryBesideIt) {
    const QString host = inRoot(kPrivateDir + QStringLiteral("/mwhost"));
    const ProgramRun version = run(host, {"--version"});
    EXPECT_EQ(version.out, QStringLiteral("mwhost " MW_VERSION "\n"));
    const ProgramRun lookup = run(host, {"--show-library"});
    EXPECT_EQ(lookup.exitCode, 0) << lookup.err.toStdString();
    EXPECT_EQ(lookup.out,
              QDir(root->path()).canonicalPath() + u'/' + kPrivateDir + "/libMWupd.so\n");
}

// Only dlopen loads the library: it carries no SONAME that would ask for a public
// development link.
TEST_F(PackageTest, LibraryIsAModuleWithoutSoname) {
    const ProgramRun dynamic = run(QStringLiteral("readelf"),
                                   {"-d", inRoot(kPrivateDir + QStringLiteral("/libMWupd.so"))});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
    EXPECT_TRUE(dynamic.out.contains(QStringLiteral("NEEDED")));
    EXPECT_FALSE(dynamic.out.contains(QStringLiteral("SONAME")));
}

struct ValidatorCase {
    const char *name;
    QStringList command; // the file to check follows
    QString file;
};

class PackageValidatorTest : public PackageTest,
                             public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(PackageValidatorTest, AcceptsTheFile) {
    QStringList arguments = GetParam().command;
    const QString program = arguments.takeFirst();
    const ProgramRun check = run(program, arguments << inRoot(GetParam().file));
    EXPECT_TRUE(check.finished);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, PackageValidatorTest,
    ::testing::Values(
        ValidatorCase{"DesktopEntry", {"desktop-file-validate"}, kDesktopFile},
        ValidatorCase{"Metainfo", {"appstreamcli", "validate", "--no-net"}, kMetainfoFile},
        ValidatorCase{
            "ManualPage", {"gzip", "-t"}, QStringLiteral("usr/share/man/man1/MWUPDEXE.1.gz")}),
    [](const ::testing::TestParamInfo<ValidatorCase> &param) { return param.param.name; });

// The menu entry's icon and program are the package's own.
TEST_F(PackageTest, DesktopEntryNamesThePackagedIconAndProgram) {
    QFile entry(inRoot(kDesktopFile));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("TryExec=MWUPDEXE")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=MWUPDEXE")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=marblewing-update-express")));
}

// The example settings file shows the keys commented out; it never sets a key or a site.
TEST_F(PackageTest, ExampleSettingsSetNothing) {
    QFile example(inRoot(kExampleFile));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(example.readAll());
    for (const char *key : {"site", "password", "trusted_keys", "ftp_mode"})
        EXPECT_TRUE(text.contains(QStringLiteral("\n#%1=").arg(QLatin1String(key)))) << key;
    for (const QString &line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        EXPECT_TRUE(trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed == u"[General]")
            << line.toStdString();
    }
}

TEST_F(PackageTest, DependsComeFromTheBinaries) {
    const ProgramRun depends = run(QStringLiteral("dpkg-deb"), {"-f", packageFile, "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.err.toStdString();
    for (const char *package :
         {"libqt6widgets6", "libqt6network6", "libsodium23", "libc6", "qt6-qpa-plugins"})
        EXPECT_TRUE(depends.out.contains(QLatin1String(package))) << depends.out.toStdString();
}

} // namespace
