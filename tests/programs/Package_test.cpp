// The Debian package as a user's machine gets it: extracted with dpkg-deb into a temporary
// root, its files where the system looks for them, its programs running from there, its
// desktop files accepted by the validators, its binaries hardened, lintian without errors or
// warnings; and installed, run, removed and purged by dpkg in a scratch root of its own. The
// package is named by MW_PACKAGE_FILE (scripts/test.sh makes one from a Release build);
// without it the tests skip.

#include "tests/programs/ProgramRun.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

const QString kPrivateDir = QStringLiteral("usr/lib/" MW_MULTIARCH "/marblewing");
const QString kHostFile = QStringLiteral("usr/libexec/marblewing/mwhost");
const QString kProgramFile = QStringLiteral("usr/bin/MWUPDEXE");
const QString kLibraryFile = kPrivateDir + QStringLiteral("/libMWupd.so");
const QString kDocDir = QStringLiteral("usr/share/doc/" MW_PACKAGE_NAME);
const QString kDesktopFile =
    QStringLiteral("usr/share/applications/marblewing-update-express.desktop");
const QString kMetainfoFile =
    QStringLiteral("usr/share/metainfo/net.marblewing.update_express.metainfo.xml");
const QString kExampleFile = kDocDir + QStringLiteral("/examples/update.conf");
const QString kGermanFile = QStringLiteral("usr/share/marblewing/translations/marblewing_de.qm");

// Runs both programs of a package unpacked below root: the program's version, and the host
// finding the library in its private directory without being told where it is.
void expectProgramsRun(const QString &root) {
    const ProgramRun version = runWithoutDisplay(root + u'/' + kProgramFile, {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("MWUPDEXE " MW_VERSION "\n"));

    const QString host = root + u'/' + kHostFile;
    const ProgramRun hostVersion = runWithoutDisplay(host, {"--version"});
    EXPECT_EQ(hostVersion.out, QStringLiteral("mwhost " MW_VERSION "\n"));
    const ProgramRun lookup = runWithoutDisplay(host, {"--show-library"});
    EXPECT_EQ(lookup.exitCode, 0) << lookup.err.toStdString();
    EXPECT_EQ(lookup.out, QDir(root).canonicalPath() + u'/' + kLibraryFile + u'\n');
}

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
        kProgramFile,
        kLibraryFile,
        kHostFile,
        kDesktopFile,
        kDocDir + QStringLiteral("/changelog.gz"),
        kDocDir + QStringLiteral("/copyright"),
        kExampleFile,
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/marblewing-update-express.svg"),
        QStringLiteral("usr/share/man/man1/MWUPDEXE.1.gz"),
        kMetainfoFile,
        kGermanFile,
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral(
                        "usr/share/icons/hicolor/%1x%1/apps/marblewing-update-express.png")
                        .arg(size);
    expected.sort();
    EXPECT_EQ(files, expected);
}

TEST_F(PackageTest, ProgramsRunFromThePackage) {
    expectProgramsRun(root->path());
}

// Both programs find the German translation where the package puts it, and Qt's own German
// texts from the system.
TEST_F(PackageTest, ProgramsSpeakGermanUnderAGermanLocale) {
    const ScopedEnv lcAll("LC_ALL", nullptr);
    const ScopedEnv lang("LANG", "de_DE.UTF-8");
    const ProgramRun program = run(inRoot(kProgramFile), {"--help"});
    EXPECT_TRUE(program.out.contains(QStringLiteral("Aufruf:"))) << program.out.toStdString();
    EXPECT_TRUE(program.out.contains(
        QStringLiteral("Lädt ein Marblewing-Update von einer FTP-Site herunter")))
        << program.out.toStdString();
    const ProgramRun host = run(inRoot(kHostFile), {"--help"});
    EXPECT_TRUE(host.out.contains(QStringLiteral("Das Update sofort starten.")))
        << host.out.toStdString();
    // Qt's translations are not linked, so only the package's Recommends bring them.
    const ProgramRun recommends =
        run(QStringLiteral("dpkg-deb"), {"-f", packageFile, "Recommends"});
    EXPECT_EQ(recommends.out.trimmed(), QStringLiteral("qt6-translations-l10n, libqt6svg6"));
}

// The library, which shows no text without a window system, looks for its translation on the
// path it holds relative to its own directory (as UTF-16 text; read here without its zero
// bytes): that path leads to the packaged file.
TEST_F(PackageTest, LibraryReachesTheTranslationFromItsDirectory) {
    QFile library(inRoot(kLibraryFile));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch path =
        QRegularExpression(QStringLiteral("(\\.\\./)+share/marblewing/translations"))
            .match(QString::fromLatin1(library.readAll().replace('\0', QByteArray())));
    ASSERT_TRUE(path.hasMatch());
    EXPECT_TRUE(QFileInfo::exists(inRoot(kPrivateDir) + u'/' + path.captured(0) +
                                  QStringLiteral("/marblewing_de.qm")))
        << path.captured(0).toStdString();
}

// Only dlopen loads the library: it carries no SONAME that would ask for a public
// development link.
TEST_F(PackageTest, LibraryIsAModuleWithoutSoname) {
    const ProgramRun dynamic = run(QStringLiteral("readelf"), {"-d", inRoot(kLibraryFile)});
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
            "ManualPage", {"gzip", "-t"}, QStringLiteral("usr/share/man/man1/MWUPDEXE.1.gz")},
        ValidatorCase{"Changelog", {"gzip", "-t"}, kDocDir + QStringLiteral("/changelog.gz")}),
    [](const ::testing::TestParamInfo<ValidatorCase> &param) { return param.param.name; });

// The menu entry's icon and program are the package's own; the program's windows (WM_CLASS
// is the program's name) belong to it, and a search finds it.
TEST_F(PackageTest, DesktopEntryNamesThePackagedIconAndProgram) {
    QFile entry(inRoot(kDesktopFile));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("TryExec=MWUPDEXE")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=MWUPDEXE")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=marblewing-update-express")));
    EXPECT_TRUE(lines.contains(QStringLiteral("StartupWMClass=MWUPDEXE")));
    const QStringList keywords = lines.filter(QRegularExpression(QStringLiteral("^Keywords=")));
    ASSERT_EQ(keywords.size(), 1);
    EXPECT_TRUE(keywords.first().contains(QLatin1String("update;")))
        << keywords.first().toStdString();
}

// The example settings file shows the keys commented out; it never sets a key or a site.
TEST_F(PackageTest, ExampleSettingsSetNothing) {
    QFile example(inRoot(kExampleFile));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(example.readAll());
    for (const char *key : {"site", "password", "trusted_keys", "ftp_mode", "max_update_size"})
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

// Lintian's verdict: any error or warning fails; the pedantic, informational and
// experimental tags are listed in the test's output.
TEST_F(PackageTest, LintianFindsNoErrorOrWarning) {
    const ProgramRun lintian =
        runWithoutDisplay(QStringLiteral("lintian"),
                          {"--no-cfg", "--display-experimental", "--display-info", "--pedantic",
                           "--fail-on", "error,warning", packageFile},
                          180000);
    ASSERT_TRUE(lintian.finished) << lintian.err.toStdString();
    QStringList failing;
    for (const QString &line : lintian.out.split(u'\n', Qt::SkipEmptyParts)) {
        std::cout << "lintian: " << line.toStdString() << '\n';
        if (line.startsWith(QLatin1String("E: ")) || line.startsWith(QLatin1String("W: ")))
            failing << line;
    }
    EXPECT_EQ(failing, QStringList());
    EXPECT_EQ(lintian.exitCode, 0) << lintian.err.toStdString();
}

struct BinaryCase {
    const char *name;
    QString file;
    bool executable; // a program rather than a library: position-independent too
};

class PackageBinaryTest : public PackageTest, public ::testing::WithParamInterface<BinaryCase> {};

// Built with dpkg-buildflags and hardening=+all, and stripped of the .comment section.
TEST_P(PackageBinaryTest, IsHardenedAndStripped) {
    const QString file = inRoot(GetParam().file);
    const ProgramRun dynamic = run(QStringLiteral("readelf"), {"-W", "-d", file});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
    EXPECT_TRUE(dynamic.out.contains(QStringLiteral("BIND_NOW"))) << "now";
    if (GetParam().executable) {
        EXPECT_TRUE(dynamic.out.contains(QRegularExpression(QStringLiteral("FLAGS_1.*\\bPIE\\b"))))
            << "PIE";
    }

    const ProgramRun segments = run(QStringLiteral("readelf"), {"-W", "-l", file});
    EXPECT_TRUE(segments.out.contains(QStringLiteral("GNU_RELRO"))) << "relro";

    const ProgramRun symbols = run(QStringLiteral("readelf"), {"-W", "--dyn-syms", file});
    EXPECT_TRUE(symbols.out.contains(QStringLiteral("__stack_chk_fail"))) << "stack protector";
    EXPECT_TRUE(symbols.out.contains(QRegularExpression(QStringLiteral("\\b__\\w+_chk\\b"))))
        << "fortify";

    const ProgramRun sections = run(QStringLiteral("readelf"), {"-W", "-S", file});
    ASSERT_EQ(sections.exitCode, 0) << sections.err.toStdString();
    EXPECT_TRUE(sections.out.contains(QStringLiteral(".text")));
    EXPECT_FALSE(sections.out.contains(QStringLiteral(".comment")));
    EXPECT_FALSE(sections.out.contains(QStringLiteral(".symtab")));
}

INSTANTIATE_TEST_SUITE_P(Files, PackageBinaryTest,
                         ::testing::Values(BinaryCase{"Program", kProgramFile, true},
                                           BinaryCase{"Host", kHostFile, true},
                                           BinaryCase{"Library", kLibraryFile, false}),
                         [](const ::testing::TestParamInfo<BinaryCase> &param) {
                             return param.param.name;
                         });

// dpkg with an installation root and a database of its own: an empty status file, as on a
// machine without other packages. The package's dependencies are not installed there.
class ScratchRoot {
public:
    ScratchRoot() {
        for (const char *dir : {"info", "updates", "triggers"})
            ok_ = ok_ && QDir().mkpath(adminDir() + u'/' + QLatin1String(dir));
        for (const char *name : {"status", "available"}) {
            QFile file(adminDir() + u'/' + QLatin1String(name));
            ok_ = ok_ && file.open(QIODevice::WriteOnly);
        }
    }
    bool isReady() const { return dir_.isValid() && ok_; }
    QString path() const { return dir_.path(); }
    QString adminDir() const { return dir_.filePath(QStringLiteral("var/lib/dpkg")); }

    // --force-not-root: an ordinary user may run the tests as well, in a root of their own.
    ProgramRun dpkg(QStringList arguments) const {
        arguments.prepend(QStringLiteral("--force-not-root"));
        arguments.prepend(QStringLiteral("--root=") + path());
        return runWithoutDisplay(QStringLiteral("dpkg"), arguments, 120000);
    }
    // The package's status in this root's database ("" when it knows nothing of it).
    QString status() const {
        const ProgramRun query = runWithoutDisplay(
            QStringLiteral("dpkg-query"),
            {"--admindir=" + adminDir(), "--show", "--showformat=${Status}", MW_PACKAGE_NAME});
        return query.exitCode == 0 ? query.out : QString();
    }
    // Every file, directory and link below the root, dpkg's own database and log aside.
    QStringList entriesOutsideDpkg() const {
        QStringList entries;
        const QDir root(path());
        QDirIterator it(path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = root.relativeFilePath(it.next());
            const auto within = [&entry](const char *dir) {
                return entry == QLatin1String(dir) || entry.startsWith(QLatin1String(dir) + u'/');
            };
            const bool dpkgOwn = entry == u"var" || entry == u"var/lib" || within("var/lib/dpkg") ||
                                 within("var/log");
            if (!dpkgOwn)
                entries << entry;
        }
        return entries;
    }
    // What the database still holds of the package: its info files, its status entry.
    QStringList databaseTraces() const {
        QStringList traces =
            QDir(adminDir() + QStringLiteral("/info"))
                .entryList({QStringLiteral(MW_PACKAGE_NAME ".*")}, QDir::Files | QDir::Hidden);
        QFile statusFile(adminDir() + QStringLiteral("/status"));
        if (statusFile.open(QIODevice::ReadOnly) &&
            statusFile.readAll().contains("Package: " MW_PACKAGE_NAME "\n"))
            traces << QStringLiteral("status");
        return traces;
    }

private:
    QTemporaryDir dir_;
    bool ok_ = true;
};

// Installed by dpkg, the programs run from the installed files; removed and purged, the root
// holds nothing of the package.
TEST_F(PackageTest, InstallsRunsAndPurgesInAScratchRoot) {
    const ScratchRoot scratch;
    ASSERT_TRUE(scratch.isReady());

    const ProgramRun install = scratch.dpkg({"--force-depends", "--install", packageFile});
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    EXPECT_EQ(scratch.status(), QStringLiteral("install ok installed"));
    expectProgramsRun(scratch.path());

    const ProgramRun remove = scratch.dpkg({"--remove", MW_PACKAGE_NAME});
    ASSERT_EQ(remove.exitCode, 0) << remove.out.toStdString() << remove.err.toStdString();
    // Nothing is a conffile, so nothing is kept for a purge.
    EXPECT_EQ(scratch.entriesOutsideDpkg(), QStringList());
    EXPECT_EQ(scratch.databaseTraces(), QStringList());

    const ProgramRun purge = scratch.dpkg({"--purge", MW_PACKAGE_NAME});
    ASSERT_EQ(purge.exitCode, 0) << purge.out.toStdString() << purge.err.toStdString();
    EXPECT_EQ(scratch.entriesOutsideDpkg(), QStringList());
    EXPECT_EQ(scratch.databaseTraces(), QStringList());
    EXPECT_EQ(scratch.status(), QString());
}

} // namespace
