// Where updates and listing files go, and the start of a verified update, with real
// directories, owners and processes.

#include "common/core/DirectoryWalk.h"
#include "common/core/PrivateFiles.h"
#include "common/core/UpdatePaths.h"
#include "common/core/VerifiedUpdate.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The local 8-bit form of a path for system calls. The returned array lives until the end of the
// full expression, so constData() may be used directly inside a call.
QByteArray bytes(const QString &path) {
    return QFile::encodeName(path);
}

// Permission bits including set-id and sticky, without the file type. lstat reports on a symbolic
// link itself rather than its target. A path that cannot be examined gives 0, which no expected
// mode in these tests equals.
mode_t modeOf(const QString &path) {
    struct stat st {};
    return ::lstat(bytes(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Gives `path` to the user nobody; false when that cannot be done (not root).
bool giveAway(const QString &path) {
    const passwd *nobody = ::getpwnam("nobody");
    // lchown changes a symbolic link itself, not its target; the directory walk test needs this to
    // own a link and its target differently.
    return ::geteuid() == 0 && nobody &&
           ::lchown(bytes(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
}

// Describes the directory tree to build and which of the two candidate directories must be chosen.
struct PlaceCase {
    const char *name;
    mode_t home;         // mode of the program's directory
    const char *updates; // "" none, "dir", "link" (to a private directory), "file"
    mode_t updatesMode;
    const char *foreign;  // "" none, "home" or "updates": owned by another user
    bool installed;       // the program lies below the install prefix
    bool beside;          // true: HomeDir + "updates"; false: the private directory
    mode_t parent = 0700; // mode of the directory above the program's
};

class UpdatesPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(UpdatesPlaceTest, BesideTheProgramOnlyWhenNobodyElseCanChangeIt) {
    const PlaceCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    // home ends in a slash, and the names below are appended to it directly.
    const QString home =
        c.installed ? prefix + QStringLiteral("/bin/") : dir.filePath(QStringLiteral("copy/"));
    const QString updates = home + QStringLiteral("updates");
    // Just a path to compare with; the test does not create it.
    const QString privateOne = dir.filePath(QStringLiteral("data/marblewing/updates"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray kind(c.updates);
    if (kind == "dir") {
        ASSERT_TRUE(QDir().mkpath(updates));
        // mkpath is subject to the umask, so the exact mode has to be set afterwards.
        ASSERT_EQ(::chmod(bytes(updates).constData(), c.updatesMode), 0);
    } else if (kind == "link") {
        // The link's target is an ordinary directory of the same user, so the link itself is what
        // rules it out.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("elsewhere"))));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), updates));
    } else if (kind == "file") {
        QFile file(updates);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(bytes(home).constData(), c.home), 0);
    // The trailing slash must go first: path() of "/t/copy/" is "/t/copy", the directory itself,
    // while that of "/t/copy" is "/t", the level above.
    ASSERT_EQ(::chmod(bytes(QFileInfo(home.chopped(1)).path()).constData(), c.parent), 0);
    const QByteArray foreign(c.foreign);
    // Done last, once contents and modes are in place. Without root the case is skipped, because
    // the directory would still be the user's own and the expectation would not apply.
    if (!foreign.isEmpty() && !giveAway(foreign == "home" ? home.chopped(1) : updates))
        GTEST_SKIP() << "needs root to give a directory to another user";

    EXPECT_EQ(chooseUpdatesDirectory(home, privateOne, prefix), c.beside ? updates : privateOne);
    // A prefix with a trailing separator is the same prefix.
    EXPECT_EQ(chooseUpdatesDirectory(home, privateOne, prefix + u'/'),
              c.beside ? updates : privateOne);
    ::chmod(bytes(home).constData(), 0755);
}

// Write permission for group (0770) or others (0757) is enough to reject an existing updates
// directory. The sticky bit does not save a program directory of mode 01777, and a parent of mode
// 0777 counts too, since others could exchange the program's directory there. Below the install
// prefix the private directory is used even if a suitable updates directory stands beside the
// program.
INSTANTIATE_TEST_SUITE_P(
    Places, UpdatesPlaceTest,
    ::testing::Values(PlaceCase{"OwnCopyWithoutUpdates", 0755, "", 0, "", false, true},
                      PlaceCase{"OwnCopyWithOwnUpdates", 0755, "dir", 0700, "", false, true},
                      PlaceCase{"GroupWritableUpdates", 0755, "dir", 0770, "", false, false},
                      PlaceCase{"OtherWritableUpdates", 0755, "dir", 0757, "", false, false},
                      PlaceCase{"ForeignUpdates", 0755, "dir", 0755, "updates", false, false},
                      PlaceCase{"ForeignProgramDirectory", 0755, "", 0, "home", false, false},
                      PlaceCase{"SharedProgramDirectory", 01777, "", 0, "", false, false},
                      PlaceCase{"ParentOpenToOthers", 0755, "", 0, "", false, false, 0777},
                      PlaceCase{"UpdatesIsASymlink", 0755, "link", 0, "", false, false},
                      PlaceCase{"UpdatesIsAFile", 0755, "file", 0, "", false, false},
                      PlaceCase{"Installed", 0755, "", 0, "", true, false},
                      PlaceCase{"InstalledWithOwnUpdates", 0755, "dir", 0700, "", true, false}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

// The private directory is checked at every use: one that another user could change is an
// error that names it, and nothing is made inside it.
TEST(PrivateDirectoryTest, IsMadePrivateAndRefusedWhenOthersCouldChangeIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("data/marblewing/updates"));
    // None of the levels below the temporary directory exists yet. The missing ones are created
    // along the way, and the level above the last is checked for mode 0700 as well.
    const SysValue<CheckedDirectory> made = makePrivateDirectory(fresh);
    ASSERT_TRUE(made) << made.errorText().toStdString();
    EXPECT_EQ(modeOf(fresh), mode_t(0700));
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("data/marblewing"))), mode_t(0700));
    ASSERT_TRUE(createPrivateFile(*made, QStringLiteral("a.exe")));
    EXPECT_EQ(modeOf(fresh + QStringLiteral("/a.exe")), mode_t(0600));
    // A second creation under the same name must fail and not reopen the existing file.
    EXPECT_FALSE(createPrivateFile(*made, QStringLiteral("a.exe"))) << "not exclusive";

    const QString open = dir.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(bytes(open).constData(), 0777), 0);
    const QString link = dir.filePath(QStringLiteral("link"));
    // The link leads to the directory just accepted, so a refusal can only be due to the link.
    ASSERT_TRUE(QFile::link(fresh, link));
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(foreign));
    // If ownership could not be changed, the directory is still the user's own and would rightly
    // be accepted, so the loop leaves it out.
    const bool haveForeign = giveAway(foreign);
    for (const QString &path : {open, link, foreign}) {
        if (path == foreign && !haveForeign)
            continue;
        const SysValue<CheckedDirectory> refused = makePrivateDirectory(path);
        EXPECT_FALSE(refused) << path.toStdString();
        EXPECT_TRUE(refused.errorText().contains(path)) << refused.errorText().toStdString();
    }
    EXPECT_TRUE(QDir(open).isEmpty());
}

// Sets up a working directory that already holds a user's file under the very name requested for
// the listing, and points HOME and XDG_DATA_HOME into the temporary directory, so the fallback
// location lies inside it too.
class ListingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(QDir().mkpath(runtime));
        ASSERT_EQ(::chmod(bytes(runtime).constData(), 0700), 0);
        QFile own(work + QStringLiteral("/FTPDir.TXT"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("the user's own file\n");
        own.close();
        // A listing created by a relative name would now land beside the user's file, or on it.
        ASSERT_TRUE(QDir::setCurrent(work));
    }
    // Runs before the members are destroyed, so the process has left the directory by the time dir
    // removes it.
    void TearDown() override { QDir::setCurrent(QDir::tempPath()); }

    // Must stay the first member: the initializers below it call dir.filePath() and dir.path(),
    // and members are initialized in order of declaration.
    QTemporaryDir dir;
    QString work = dir.filePath(QStringLiteral("work"));
    QString runtime = dir.filePath(QStringLiteral("run"));
    ScopedEnv homeEnv{"HOME", dir.path()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", dir.filePath(QStringLiteral("data"))};
};

TEST_F(ListingFileTest, IsTheUpdatersOwnAndNeverInTheWorkingDirectory) {
    struct Case {
        const char *name;
        mode_t runtimeMode; // 0: XDG_RUNTIME_DIR unset
        bool inRuntime;
    };
    // The runtime directory is used only while it is private. With mode 0777, or with the variable
    // unset, the file goes to the updates directory under XDG_DATA_HOME.
    const Case cases[] = {{"private runtime directory", 0700, true},
                          {"shared runtime directory", 0777, false},
                          {"no runtime directory", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtimeMode) {
            ASSERT_EQ(::chmod(bytes(runtime).constData(), c.runtimeMode), 0);
        }
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR",
                             c.runtimeMode ? runtime.toLatin1().constData() : nullptr);
        const SysValue<ListingFile> firstFile = createListingFile(QStringLiteral("FTPDir.TXT"));
        // Asks for the same name while the first file still exists, so the two results must get
        // different paths.
        const SysValue<ListingFile> secondFile = createListingFile(QStringLiteral("FTPDir.TXT"));
        ASSERT_TRUE(firstFile && secondFile) << firstFile.errorText().toStdString();
        const QString first = firstFile->path();
        const QString second = secondFile->path();
        EXPECT_NE(first, second);
        const QString expectedDirectory =
            c.inRuntime ? runtime : dir.filePath(QStringLiteral("data/marblewing/updates"));
        EXPECT_EQ(QFileInfo(first).path(), expectedDirectory);
        // The requested name is kept as a prefix, and what follows the last dot makes the path
        // unique.
        EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("FTPDir.TXT.")));
        EXPECT_EQ(modeOf(first), mode_t(0600));
        EXPECT_EQ(QFileInfo(first).size(), 0);
        QFile::remove(first);
        QFile::remove(second);
    }
    // Hidden files are listed as well, so a temporary dot file left in the working directory would
    // also fail this.
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList{"FTPDir.TXT"});
    QFile own(work + QStringLiteral("/FTPDir.TXT"));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own file\n"));
}

// A verified update in a private directory, and what happens to it before the start.
class VerifiedStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The exchange test refers to this base directory by its name "first".
        prepare(QStringLiteral("first"));
    }
    // A verified update in base/updates, and another user's script beside it.
    void prepare(const QString &base) {
        updates = dir.filePath(base + QStringLiteral("/updates"));
        genuine = dir.filePath(base + QStringLiteral("/genuine-ran"));
        foreign = dir.filePath(base + QStringLiteral("/foreign-ran"));
        theirs = dir.filePath(base + QStringLiteral("/theirs.exe"));
        // Has to come before the scripts are written: it creates the base directory too, as the
        // level above updates, and theirs.exe is placed there.
        const SysValue<CheckedDirectory> checked = makePrivateDirectory(updates);
        ASSERT_TRUE(checked) << checked.errorText().toStdString();
        writeScript(updates + QStringLiteral("/setup.exe"), genuine);
        writeScript(theirs, foreign);
        struct stat st {};
        // Taken after the content and mode are final, because the identity recorded here is what
        // the start compares the file with.
        ASSERT_EQ(::stat(bytes(updates + QStringLiteral("/setup.exe")).constData(), &st), 0);
        update.directory = *checked;
        update.name = QStringLiteral("setup.exe");
        update.identity = FileIdentity::of(st);
    }
    // Writes a shell script whose only effect is to create the marker file, so the marker's
    // existence proves that this script ran. The marker's path stands in single quotes and so must
    // not contain one itself.
    static void writeScript(const QString &path, const QString &marker) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho ran > '" + QFile::encodeName(marker) + "'\n");
        // Flushes the content before the caller reads the file's status; Linux also refuses to
        // execute a file that is still open for writing.
        file.close();
        ASSERT_EQ(::chmod(bytes(path).constData(), 0700), 0);
    }

    QTemporaryDir dir;
    QString updates;
    QString genuine;
    QString foreign;
    QString theirs;
    VerifiedUpdate update;
};

TEST_F(VerifiedStartTest, StartsTheVerifiedFile) {
    UpdateStart start = startVerifiedUpdate(update);
    ASSERT_TRUE(start.started()) << start.result.errorText().toStdString();
    // The marker appears only once the script has run, so the check must wait for the process.
    ASSERT_TRUE(start.process.waitFor(10000));
    EXPECT_TRUE(QFile::exists(genuine));
}

TEST_F(VerifiedStartTest, NothingStartsWhenTheFileOrItsDirectoryChanged) {
    // The changes below capture this variable by reference and read it when called, so the loop
    // has to set it first.
    QString path;
    struct Case {
        const char *name;
        std::function<void()> change;
        const char *reason; // part of the message
    };
    const Case cases[] = {
        {"renamed over",
         [&] { ASSERT_EQ(::rename(bytes(theirs).constData(), bytes(path).constData()), 0); },
         "not the file that was verified"},
        {"replaced by a symbolic link",
         [&] {
             // A symbolic link cannot be created over an existing name, so the file must go first.
             QFile::remove(path);
             ASSERT_TRUE(QFile::link(theirs, path));
         },
         "symbolic link"},
        {"rewritten in place",
         [&] {
             // Appending keeps the same inode and the verified beginning, so comparing the inode
             // alone would not notice this change.
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("echo ran > '" + QFile::encodeName(foreign) + "'\n");
         },
         "not the file that was verified"},
        {"deleted", [&] { QFile::remove(path); }, "No such file"},
        {"directory open to others",
         [&] { ASSERT_EQ(::chmod(bytes(updates).constData(), 0777), 0); }, "other users"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh tree named after it, such as "renamed-over" for "renamed over",
        // so no change or marker carries over from an earlier case.
        prepare(QString::fromLatin1(c.name).replace(u' ', u'-'));
        path = updates + QStringLiteral("/setup.exe");
        c.change();
        const UpdateStart start = startVerifiedUpdate(update);
        EXPECT_FALSE(start.started());
        EXPECT_TRUE(start.result.errorText().contains(QLatin1String(c.reason)))
            << start.result.errorText().toStdString();
        EXPECT_TRUE(start.result.errorText().contains(QStringLiteral("not started")))
            << start.result.errorText().toStdString();
        EXPECT_FALSE(QFile::exists(foreign));
        // The rewritten file still begins with the genuine command, so this marker would appear
        // even if only that part had run.
        EXPECT_FALSE(QFile::exists(genuine));
        ::chmod(bytes(updates).constData(), 0700);
    }
}

// The directory was exchanged with another tree after the check (as whoever may write its
// parent would do): the file that starts is still the verified one, from the held directory.
TEST_F(VerifiedStartTest, AnExchangedParentStartsTheVerifiedFileOnly) {
    const QString parent = dir.filePath(QStringLiteral("first"));
    const QString decoy = dir.filePath(QStringLiteral("decoy"));
    ASSERT_TRUE(QDir().mkpath(decoy + QStringLiteral("/updates")));
    // QFile::copy also copies the permissions, so the decoy is executable and sits at the same
    // relative path. A start that looked the path up again would run it.
    ASSERT_TRUE(QFile::copy(theirs, decoy + QStringLiteral("/updates/setup.exe")));
    // RENAME_EXCHANGE swaps the two names in one step, so both paths exist throughout. The
    // update's directory was checked in SetUp, before this swap.
    ASSERT_EQ(::renameat2(AT_FDCWD, bytes(parent).constData(), AT_FDCWD, bytes(decoy).constData(),
                          RENAME_EXCHANGE),
              0);
    UpdateStart start = startVerifiedUpdate(update);
    ASSERT_TRUE(start.started()) << start.result.errorText().toStdString();
    ASSERT_TRUE(start.process.waitFor(10000));
    // The markers' paths were exchanged with the tree: look in both.
    const QString moved = dir.filePath(QStringLiteral("decoy/"));
    EXPECT_TRUE(QFile::exists(genuine) || QFile::exists(moved + QStringLiteral("genuine-ran")));
    EXPECT_FALSE(QFile::exists(foreign) || QFile::exists(moved + QStringLiteral("foreign-ran")));
}

// What the started update receives: the caller's environment less the updater's own
// variables, the caller's working directory, and no descriptor but its standard streams
// and the one it was started from, which a script's interpreter reads as /dev/fd/N.
TEST_F(VerifiedStartTest, TheUpdateGetsNoSettingsVariableAndNoOtherDescriptor) {
    const QString record = dir.filePath(QStringLiteral("record"));
    const QString script = updates + QStringLiteral("/setup.exe");
    {
        // The block closes the file before its status is read and before the script is executed.
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray to = QFile::encodeName(record);
        // Each result goes to a file of its own. "$0" is the path by which the interpreter was
        // given the script, and $$ stays the shell's own process ID even inside $(...). The loop
        // prints a descriptor's number and its target, for example "5 /tmp/x/setup.exe".
        file.write("#!/bin/sh\nenv > '" + to + ".env'\npwd > '" + to + ".cwd'\necho \"$0\" > '" +
                   to +
                   ".arg0'\nfor f in /proc/$$/fd/*; do echo \"${f##*/} $(readlink \"$f\")\"; "
                   "done > '" +
                   to + ".fd'\n");
    }
    struct stat st {};
    ASSERT_EQ(::stat(bytes(script).constData(), &st), 0);
    // The script was rewritten after SetUp, so with the old identity the start would be refused.
    update.identity = FileIdentity::of(st);
    const ScopedEnv password("MWUPD_FTP_PASSWORD", "secret");
    const ScopedEnv key("MWUPD_TRUSTED_KEY", "key");
    // Shares only the letters "MW" with the two variables above, so it shows that the filter takes
    // the MWUPD_ variables and not everything similar.
    const ScopedEnv kept("MW_TEST_KEPT", "kept");
    // Descriptors of the caller's that were not meant for any child.
    const QString leakedPath = dir.filePath(QStringLiteral("leaked"));
    // Opened without O_CLOEXEC, like the pipe below, so a plain fork and exec would hand these
    // descriptors to the child.
    const int leaked = ::open(bytes(leakedPath).constData(), O_WRONLY | O_CREAT, 0600);
    int pipeEnds[2];
    ASSERT_GE(leaked, 0);
    ASSERT_EQ(::pipe(pipeEnds), 0);
    struct stat pipeStat {};
    ASSERT_EQ(::fstat(pipeEnds[0], &pipeStat), 0);
    // Linux shows a pipe in /proc as "pipe:[inode]", and both ends share one inode, so this text
    // matches either of them.
    const QString leakedPipe = QStringLiteral("pipe:[%1]").arg(pipeStat.st_ino);
    const QString previous = QDir::currentPath();
    // The start must happen in a directory that the child can be checked against. The previous one
    // is restored right afterwards, before any assertion can leave the test.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    UpdateStart start = startVerifiedUpdate(update);
    QDir::setCurrent(previous);
    ::close(leaked);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ASSERT_TRUE(start.started()) << start.result.errorText().toStdString();
    ASSERT_TRUE(start.process.waitFor(10000));

    const auto read = [&](const char *suffix) {
        QFile file(record + QLatin1String(suffix));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    };
    const QStringList environment = read(".env").split(u'\n', Qt::SkipEmptyParts);
    // Also shows that the record was written; an empty one would pass the next check without
    // proving anything.
    EXPECT_TRUE(environment.contains(QStringLiteral("MW_TEST_KEPT=kept")));
    EXPECT_TRUE(environment.filter(QRegularExpression(QStringLiteral("^MWUPD_"))).isEmpty())
        << environment.join(u' ').toStdString();
    // The temporary path may lead through symbolic links, so it is resolved before the comparison.
    EXPECT_EQ(read(".cwd").trimmed(), QFileInfo(dir.path()).canonicalFilePath());
    const QString arg0 = read(".arg0").trimmed();
    ASSERT_TRUE(arg0.startsWith(QStringLiteral("/dev/fd/"))) << arg0.toStdString();
    // "/dev/fd/" has 8 characters, so "/dev/fd/5" leaves "5".
    const QString started = arg0.mid(8);
    bool startedSeen = false;
    for (const QString &line : read(".fd").split(u'\n', Qt::SkipEmptyParts)) {
        const QString number = line.section(u' ', 0, 0);
        // Takes everything after the first space, so a target that contains spaces stays whole.
        const QString target = line.section(u' ', 1);
        if (number == started)
            startedSeen = target.endsWith(QStringLiteral("/setup.exe"));
        EXPECT_FALSE(target == leakedPath || target == leakedPipe) << line.toStdString();
    }
    // Proves that the descriptor behind "$0" was open on the script, and also that the list was
    // not empty, in which case the loop would have checked nothing.
    EXPECT_TRUE(startedSeen) << read(".fd").toStdString();
}

// The levels above a directory: one another user may change refuses the directory, with
// the level named and who may change it, and nothing is made below it.
TEST(DirectoryWalkTest, EveryLevelAboveMustBeTheUsersOrRoots) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool asRoot = ::geteuid() == 0;
    // Makes a directory with an exact mode and can give it away. mkpath creates missing parents
    // too, but only the last level gets the mode. It uses EXPECT because ASSERT returns without a
    // value, which a function returning QString cannot do.
    const auto level = [&](const char *name, mode_t mode, bool foreign = false) {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(bytes(path).constData(), mode), 0);
        if (foreign) {
            EXPECT_TRUE(giveAway(path));
        }
        return path;
    };
    level("dotfiles/data", 0700);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("dotfiles")),
                            dir.filePath(QStringLiteral("own-link"))));
    if (asRoot) {
        level("theirs", 0755, true);
        // Made before the directory inside it, so that the upper level has its own mode and owner,
        // and only "planted" belongs to the other user.
        level("sticky-planted", 01777);
        level("sticky-planted/planted", 0755, true);
        level("elsewhere/data", 0700);
        // The target stays root's own, and the next step gives away only the link, so the refusal
        // has to come from the link's owner.
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")),
                                dir.filePath(QStringLiteral("their-link"))));
        ASSERT_TRUE(giveAway(dir.filePath(QStringLiteral("their-link"))));
    }
    struct Case {
        const char *under;   // the levels below dir that lead to the updates directory
        mode_t mode;         // of the first level, made here unless 0
        const char *refused; // nullptr: used; else the level named and who may change it
        bool needsRoot = false;
    };
    // Mode 01777 is accepted for a level above, because the sticky bit keeps users from renaming
    // or removing entries that are not theirs. It does not help when the next level already
    // belongs to someone else, as in "sticky-planted/planted". A link of the user's own is
    // followed, another user's is refused.
    const Case cases[] = {
        {"open", 0777, "open may be changed by every user"},
        {"group", 0770, "group may be changed by group "},
        {"sticky", 01777, nullptr},
        {"own-link/data", 0, nullptr},
        {"theirs", 0, "theirs may be changed by user nobody", true},
        {"sticky-planted/planted", 0, "planted may be changed by user nobody", true},
        {"their-link/data", 0, "their-link belongs to user nobody", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.under);
        if (c.needsRoot && !asRoot)
            continue;
        // Cases with mode 0 use the levels prepared above.
        if (c.mode)
            level(c.under, c.mode);
        const QString path = dir.filePath(QLatin1String(c.under) + QStringLiteral("/updates"));
        const SysValue<CheckedDirectory> made = makePrivateDirectory(path);
        if (!c.refused) {
            EXPECT_TRUE(made) << made.errorText().toStdString();
            EXPECT_EQ(modeOf(path), mode_t(0700));
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_TRUE(made.errorText().contains(QLatin1String(c.refused)))
            << made.errorText().toStdString();
        // The refusal has to come before anything is created, so no updates directory may be left
        // behind.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace
