/*
 * Checks the desktop files that AddRunOnce and CreateShortcut write, along with the quoting and
 * escaping beneath them and the RegKeyExists lookup. The tests work in a temporary directory; for
 * the run-once and key tests the XDG variables are pointed into it. Written entries are read back
 * with readKeys(), and some are started through gio, with a script that records its arguments so
 * that they can be compared with the ones given. The refusal cases check the error or status and
 * also that no file was left.
 */
#include "common/core/MwError.h"
#include "common/utility/DesktopEntry.h"
#include "common/utility/Shortcut.h"
#include "common/utility/UPDutil.h"
#include "common/utility/XdgRegistry.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct QuoteCase {
    const char *argument;
    const char *quoted;
};

class ExecQuotingTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(ExecQuotingTest, QuotesReservedAndDoublesPercent) {
    EXPECT_EQ(DesktopEntry::quoteExecArgument(QString::fromLatin1(GetParam().argument)),
              QString::fromLatin1(GetParam().quoted));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ExecQuotingTest,
    ::testing::Values(QuoteCase{"plain-word_1.0", "plain-word_1.0"}, QuoteCase{"", "\"\""},
                      QuoteCase{"a b", "\"a b\""}, QuoteCase{"%f", "%%f"},
                      QuoteCase{"50% off", "\"50%% off\""}, QuoteCase{"$HOME", "\"\\$HOME\""},
                      QuoteCase{"`id`", "\"\\`id\\`\""}, QuoteCase{"a\"b", "\"a\\\"b\""},
                      QuoteCase{"back\\slash", "\"back\\\\slash\""}, QuoteCase{"it's", "\"it's\""},
                      QuoteCase{"a;b|c&d", "\"a;b|c&d\""}, QuoteCase{"~", "\"~\""}));

// A raw line break in a value would start a new line and so a second Exec key. Escaped as \n it
// stays inside Name; the leading space becomes \s, since blanks after the equals sign are
// otherwise ignored.
TEST(DesktopEntryTextTest, ValuesCannotAddKeys) {
    EXPECT_EQ(DesktopEntry::fileText({{"Name", " one\nExec=evil\\\t\r"}}),
              QString("[Desktop Entry]\nName=\\sone\\nExec=evil\\\\\\t\\r\n"));
    // The bell character has no escape in the format, so no text is produced at all, not even for
    // the valid Name key.
    EXPECT_EQ(DesktopEntry::fileText({{"Name", "a"}, {"Exec", "bell\a"}}), std::nullopt);
}

// The keys of a desktop file, values unescaped.
QMap<QString, QString> readKeys(const QString &path) {
    QFile file(path);
    QMap<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Splits at the first equals sign, so a value may contain more of them. Lines without one,
        // such as the group header, are skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        QString value;
        // Latin-1 maps each byte to one character, which lets the tests compare the file byte for
        // byte.
        const QString raw = QString::fromLatin1(line.mid(eq + 1));
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it is.
            if (raw[i] != u'\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const QChar next = raw[++i];
            // Undoes the escapes, so \sone\nExec reads as a space, "one", a line break and "Exec".
            // Any other character after a backslash stands for itself, which also turns a doubled
            // backslash into one.
            value += next == u's'   ? u' '
                     : next == u'n' ? u'\n'
                     : next == u't' ? u'\t'
                     : next == u'r' ? u'\r'
                                    : next;
        }
        keys.insert(QString::fromLatin1(line.left(eq)), value);
    }
    return keys;
}

// Launches a desktop file the way a desktop does (GLib's launcher).
bool launch(const QString &desktopFile) {
    if (!QFileInfo::exists("/usr/bin/gio"))
        return false;
    return QProcess::execute("/usr/bin/gio", {"launch", desktopFile}) == 0;
}

// A file that cannot be opened reads as empty, so the waiting tests can poll before the script has
// created it.
QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// A script that writes its arguments, one per line, into the file named first.
const char *const kRecordArgs =
    "/bin/sh -c 'out=$1; shift; printf \"%s\\n\" \"$@\" > \"$out\"' sh ";
// The leading blank separates these words from the output path placed before them. Each word holds
// something that a shell or a desktop launcher would split, expand or drop if it were passed on
// unquoted.
const char *const kHostileArgs = " 'a b' '$HOME' '`id`' '50%' '%f' 'semi;colon' \"it's\" 'x\\y'";
// The eight arguments as the script must receive them. A lost quote shows up at once: 'a b' would
// fill two lines, and $HOME would turn into a path.
const char *const kHostileLines = "a b\n$HOME\n`id`\n50%\n%f\nsemi;colon\nit's\nx\\y\n";

// Both roots point into a temporary directory; each may or may not have its autostart folder.
class RunOnceTest : public ::testing::Test {
protected:
    QString machineAutostart() const { return dir.path() + "/machine/autostart"; }
    QString userAutostart() const { return dir.path() + "/user/autostart"; }
    // A missing folder gives an empty list too, so tests that care about the difference check for
    // existence separately.
    QStringList entries(const QString &autostart) const {
        return QDir(autostart).entryList(QDir::Files);
    }
    // Must stay ahead of the two variables below: members are initialised in order of declaration,
    // and both take their value from this path. They are also destroyed before the directory is
    // removed.
    QTemporaryDir dir;
    ScopedEnv machine{"XDG_CONFIG_DIRS", dir.path() + "/machine:/etc/xdg"};
    ScopedEnv user{"XDG_CONFIG_HOME", dir.path() + "/user"};
};

// The two exists flags say which autostart folders are made beforehand. inMachine has a meaning
// only when written is true.
struct RootCase {
    const char *name;
    bool machineExists;
    bool userExists;
    bool written;
    bool inMachine;
};

class RunOnceRootTest : public RunOnceTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(RunOnceRootTest, MachineFirstUserSecondNeverCreated) {
    const RootCase &c = GetParam();
    if (c.machineExists)
        QDir().mkpath(machineAutostart());
    if (c.userExists)
        QDir().mkpath(userAutostart());
    EXPECT_EQ(AddRunOnce("Setup", "/bin/true"), c.written);
    const QStringList expected{"runonce-Setup.desktop"};
    // With both folders present the entry goes to the machine's alone; the user's is used when the
    // machine's is missing.
    EXPECT_EQ(entries(machineAutostart()), c.written && c.inMachine ? expected : QStringList());
    EXPECT_EQ(entries(userAutostart()), c.written && !c.inMachine ? expected : QStringList());
    // A folder that was missing must still be missing: with neither present the call returns false
    // and creates nothing.
    EXPECT_EQ(QFileInfo::exists(machineAutostart()), c.machineExists);
    EXPECT_EQ(QFileInfo::exists(userAutostart()), c.userExists);
}

std::string rootName(const ::testing::TestParamInfo<RootCase> &param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Roots, RunOnceRootTest,
                         ::testing::Values(RootCase{"Both", true, true, true, true},
                                           RootCase{"MachineOnly", true, false, true, true},
                                           RootCase{"UserOnly", false, true, true, false},
                                           RootCase{"Neither", false, false, false, false}),
                         rootName);

TEST_F(RunOnceTest, EntryRunsTheCommandLiterallyAndRemovesItself) {
    QDir().mkpath(userAutostart());
    // The blank and the percent sign put the output path through the same quoting as the other
    // arguments.
    const QString out = dir.path() + "/out 100%";
    ASSERT_TRUE(AddRunOnce("../../Name\nExec=evil", kRecordArgs + QuoteWord(out) + kHostileArgs));
    const QStringList written = entries(userAutostart());
    // Slashes, the line break and the equals sign of the name are percent-encoded (%2F, %0A, %3D),
    // so the name stays a single file name and cannot lead out of the autostart folder. The dots
    // may stay, as without slashes they are ordinary characters.
    ASSERT_EQ(written, QStringList{"runonce-..%2F..%2FName%0AExec%3Devil.desktop"});
    const QString entry = userAutostart() + u'/' + written.first();
    // The Name key keeps the name as it was given; only the file name is encoded.
    EXPECT_EQ(readKeys(entry).value("Name"), "../../Name\nExec=evil");
    if (!launch(entry))
        GTEST_SKIP() << "no desktop launcher (gio) to run the entry";
    // The script may still be running when the launcher returns, hence the polling for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readText(out) == kHostileLines; }, 5000))
        << readText(out).toStdString();
    // Checked with no further wait, so the entry has to be gone by the time the command's output
    // is complete.
    EXPECT_FALSE(QFileInfo::exists(entry));
}

// An unclosed quote, a blank command and control characters in the name or in an argument raise
// MwError, in contrast to missing folders, which give a plain false. The folder exists here, so
// the final check shows that the refusal came before any file was written.
TEST_F(RunOnceTest, UnsplittableOrUnstorableCommandRaises) {
    QDir().mkpath(userAutostart());
    EXPECT_THROW(AddRunOnce("Setup", "/bin/echo 'open"), MwError);
    EXPECT_THROW(AddRunOnce("Setup", "   "), MwError);
    EXPECT_THROW(AddRunOnce("Set\x01up", "/bin/true"), MwError);
    EXPECT_THROW(AddRunOnce("Setup", "/bin/echo '\x1b'"), MwError);
    EXPECT_EQ(entries(userAutostart()), QStringList());
}

struct KeyCase {
    const char *key;
    bool exists;
};

// Derives from RunOnceTest for its environment: XDG_CONFIG_HOME points at the "user" folder, under
// which the keys are looked up.
class RegKeyExistsTest : public RunOnceTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RegKeyExistsTest, KeysAreDirectoriesUnderTheUserRoot) {
    QDir().mkpath(dir.path() + "/user/Software/Maker/App");
    // Sets up two nested keys, a folder beside the root and a plain file. The folder really
    // exists, so "..\outside" is false because the path is refused, not because nothing is there.
    QDir().mkpath(dir.path() + "/outside");
    QFile(dir.path() + "/user/Software/Maker/value").open(QIODevice::WriteOnly);
    EXPECT_EQ(RegKeyExists(QString::fromLatin1(GetParam().key)), GetParam().exists);
}

// Both kinds of slash separate key parts, and leading, trailing or doubled ones do not matter.
// Letter case does matter, a file is not a key, and a ".." part fails even where the path would
// lead back inside the root.
INSTANTIATE_TEST_SUITE_P(
    Keys, RegKeyExistsTest,
    ::testing::Values(KeyCase{"Software\\Maker", true}, KeyCase{"Software\\Maker\\App", true},
                      KeyCase{"Software/Maker/App", true}, KeyCase{"\\Software\\\\Maker\\", true},
                      KeyCase{"Software\\Missing", false}, KeyCase{"Software\\maker", false},
                      KeyCase{"Software\\Maker\\value", false},
                      KeyCase{"Software\\..\\Software", false}, KeyCase{"..\\outside", false}));

class CreateShortcutTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

// Name comes from the link's file name without its suffix, and Path is the target's folder with
// the closing slash. Exec is quoted because the target contains a blank.
TEST_F(CreateShortcutTest, WritesTheEntryKeys) {
    const QString link = dir.path() + "/My App.desktop";
    EXPECT_EQ(CreateShortcut("/opt/Prog Dir/App.bin", link, "/opt/Prog Dir/App.png", "", ""),
              kShortcutOk);
    const QMap<QString, QString> keys = readKeys(link);
    EXPECT_EQ(keys.value("Type"), "Application");
    EXPECT_EQ(keys.value("Name"), "My App");
    EXPECT_EQ(keys.value("Exec"), "\"/opt/Prog Dir/App.bin\"");
    EXPECT_EQ(keys.value("Path"), "/opt/Prog Dir/");
    EXPECT_EQ(keys.value("Icon"), "/opt/Prog Dir/App.png");
    // Needed beside the next check, because value() returns an empty string for a missing key as
    // well.
    EXPECT_TRUE(keys.contains("Comment"));
    EXPECT_EQ(keys.value("Comment"), "");
}

// An entry is written to a new file and renamed into place: a symbolic link standing at its
// name (to a file of the user's, or to a name that does not exist yet) is replaced, never
// written through, and no temporary file is left behind.
TEST_F(CreateShortcutTest, ALinkAtTheEntrysNameIsReplacedNotFollowed) {
    const QString victim = dir.path() + "/victim.txt";
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file\n");
    }
    // Nothing exists under this name; writing through the link would create it.
    const QString dangling = dir.path() + "/created-through-the-link";
    for (const QString &target : {victim, dangling}) {
        SCOPED_TRACE(target.toStdString());
        const QString link = dir.path() + "/Linked.desktop";
        // Clears the entry left by the previous round, since QFile::link() does not replace an
        // existing file.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));
        EXPECT_EQ(CreateShortcut("/bin/true", link, "", "", ""), kShortcutOk);
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(readKeys(link).value("Exec"), "/bin/true");
    }
    EXPECT_EQ(readText(victim), "the user's own file\n");
    EXPECT_FALSE(QFileInfo::exists(dangling));
    // Hidden and System widen the listing to dot files and broken links, so a leftover temporary
    // file would show up under such a name too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"Linked.desktop", "victim.txt"}));
}

// The entry's directory is reached by the walk from "/": a symbolic link on the way to a
// directory others may write (or another user's link) is refused and nothing is written
// there; the user's own link to a directory of theirs is followed.
TEST_F(CreateShortcutTest, DirectoriesOthersMayChangeAreNotWrittenInto) {
    const QString own = dir.path() + "/own";
    const QString shared = dir.path() + "/shared";
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(shared));
    // Set explicitly because mkpath() is subject to the umask, which usually takes write access
    // away from others.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_TRUE(QFile::link(own, dir.path() + "/to-own"));
    ASSERT_TRUE(QFile::link(shared, dir.path() + "/to-shared"));
    EXPECT_EQ(CreateShortcut("/bin/true", dir.path() + "/to-own/a.desktop", "", "", ""),
              kShortcutOk);
    EXPECT_TRUE(QFileInfo::exists(own + "/a.desktop"));
    EXPECT_EQ(CreateShortcut("/bin/true", dir.path() + "/to-shared/a.desktop", "", "", ""),
              kShortcutAccessDenied);
    const passwd *nobody = ::getpwnam("nobody");
    // Giving a link to another user takes root rights, so this part runs only for root and where
    // the account "nobody" exists.
    if (::geteuid() == 0 && nobody) {
        const QByteArray theirs = QFile::encodeName(dir.path() + "/their-link");
        ASSERT_TRUE(QFile::link(own, QFile::decodeName(theirs)));
        // lchown() changes the owner of the link itself; chown() would follow it and change the
        // folder behind it.
        ASSERT_EQ(::lchown(theirs.constData(), nobody->pw_uid, nobody->pw_gid), 0);
        EXPECT_EQ(CreateShortcut("/bin/true", dir.path() + "/their-link/b.desktop", "", "", ""),
                  kShortcutAccessDenied);
        EXPECT_FALSE(QFileInfo::exists(own + "/b.desktop"));
    }
    EXPECT_TRUE(QDir(shared).isEmpty());
}

TEST_F(CreateShortcutTest, LaunchRunsTargetWithLiteralArguments) {
    const QString link = dir.path() + "/args.desktop";
    const QString out = dir.path() + "/out";
    // The target is passed separately here, so the arguments must not name the shell again;
    // "/bin/sh " is 8 characters long.
    const QString arguments = QString::fromLatin1(kRecordArgs).mid(8) + QuoteWord(out) +
                              kHostileArgs; // everything after "/bin/sh "
    ASSERT_EQ(CreateShortcut("/bin/sh", link, "", "Records its arguments", arguments), kShortcutOk);
    EXPECT_EQ(readKeys(link).value("Comment"), "Records its arguments");
    if (!launch(link))
        GTEST_SKIP() << "no desktop launcher (gio) to run the shortcut";
    EXPECT_TRUE(QTest::qWaitFor([&] { return readText(out) == kHostileLines; }, 5000))
        << readText(out).toStdString();
}

struct FailureCase {
    const char *linkFile; // relative to the temporary directory; nullptr: empty
    const char *arguments;
    qint32 status;
};

class CreateShortcutFailureTest : public CreateShortcutTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreateShortcutFailureTest, ReportsTheStatusCode) {
    const FailureCase &c = GetParam();
    const QString link = c.linkFile ? dir.path() + u'/' + QLatin1String(c.linkFile) : QString();
    EXPECT_EQ(CreateShortcut("/bin/true", link, "", "", QString::fromLatin1(c.arguments)),
              c.status);
    // The directory stays empty, so the missing parent folders of the first case were not created
    // along the way.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Failures, CreateShortcutFailureTest,
                         ::testing::Values(FailureCase{"missing/dir/x.desktop", "",
                                                       kShortcutPathNotFound},
                                           FailureCase{nullptr, "", kShortcutInvalidArg},
                                           FailureCase{"x.desktop", "'open", kShortcutInvalidArg}));

// What desktop-file-validate says of a file: empty when it finds nothing at all.
QString validatorReport(const QString &path) {
    QProcess validator;
    // Merges error output into normal output, so a complaint is seen on whichever of the two it is
    // written.
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start("desktop-file-validate", {path});
    // Also reached when the validator cannot be started. The text makes the caller's comparison
    // with an empty report fail, so a check that did not run does not count as passed.
    if (!validator.waitForFinished(30000))
        return "desktop-file-validate did not run";
    const QString output = QString::fromLocal8Bit(validator.readAll());
    // A failing exit code adds text of its own, so the report is not empty even if the validator
    // printed nothing.
    return validator.exitCode() == 0 ? output : output + "(failed)";
}

// storable says which of the two outcomes the case must have: a valid file or a refusal.
struct HostileValueCase {
    const char *name;
    const char *target;
    const char *description;
    const char *arguments;
    bool storable;
};

class HostileValueTest : public CreateShortcutTest,
                         public ::testing::WithParamInterface<HostileValueCase> {};

// Every value either makes a file the validator accepts without a word, and which reads back
// unchanged, or is refused with nothing written.
TEST_P(HostileValueTest, ValidFileOrRefused) {
    const HostileValueCase &c = GetParam();
    const QString link = dir.path() + "/entry.desktop";
    const QString description = QString::fromLatin1(c.description);
    const qint32 status = CreateShortcut(QString::fromLatin1(c.target), link, "", description,
                                         QString::fromLatin1(c.arguments));
    if (!c.storable) {
        EXPECT_EQ(status, kShortcutInvalidArg);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        return;
    }
    ASSERT_EQ(status, kShortcutOk);
    // Both sides went through Latin-1, so this compares bytes and holds for the UTF-8 case as
    // well.
    EXPECT_EQ(readKeys(link).value("Comment"), description);
    EXPECT_EQ(validatorReport(link), "");
}

std::string hostileName(const ::testing::TestParamInfo<HostileValueCase> &param) {
    return param.param.name;
}

// Tab, line feed and carriage return have escapes in the format and are accepted; bell, escape and
// delete have none and are refused. The bytes c3 a9 form one valid UTF-8 character, whereas e9
// before a slash and ef before "v" are broken sequences, so those values are refused too.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileValueTest,
    ::testing::Values(
        HostileValueCase{"EscapedControls", "/bin/true", " tab\there\nnew\rline \\ end",
                         "'a\tb' 'c\nd' 'e\rf'", true},
        HostileValueCase{"Utf8Bytes", "/opt/caf\xc3\xa9/app", "caf\xc3\xa9", "", true},
        HostileValueCase{"OtherControlInComment", "/bin/true", "bell\a", "", false},
        HostileValueCase{"EscapeInArgument", "/bin/true", "", "'\x1b[31m'", false},
        HostileValueCase{"DeleteInTarget", "/bin/tr\x7fue", "", "", false},
        HostileValueCase{"Latin1Byte", "/opt/caf\xe9/app", "", "", false},
        HostileValueCase{"Latin1InComment", "/bin/true", "na\xefve", "", false}),
    hostileName);

} // namespace
