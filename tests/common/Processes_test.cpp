/*
 * Runs the helpers for command lines, child processes and small window tasks against real
 * programs, files and widgets. Lines are first split and quoted as pure strings; the process tests
 * then start programs from such lines, and a generated shell script leaves its argument count and
 * arguments in a marker file that is read once the wait has ended. Reaping is judged from outside,
 * through waitpid and /proc. The last tests cover window placement, the beep switch and the text
 * made from errno.
 */
#include "common/formkit/WindowHelpers.h"
#include "common/utility/UPDutil.h"
#include "tests/support/BeepRecorder.h"
#include "tests/support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SplitCase {
    const char *line;
    std::vector<const char *> words; // empty with open = true: an open quote
    bool open = false;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

// An open quote has to give no value at all, which keeps it apart from a blank line, whose value
// is an empty list.
TEST_P(SplitCommandLineTest, SplitsAsAShellDoes) {
    const SplitCase &c = GetParam();
    const std::optional<QStringList> words = SplitCommandLine(QString::fromLatin1(c.line));
    if (c.open) {
        EXPECT_FALSE(words.has_value());
        return;
    }
    ASSERT_TRUE(words.has_value());
    QStringList expected;
    for (const char *w : c.words)
        expected << QString::fromLatin1(w);
    EXPECT_EQ(*words, expected);
}

// C++ unescapes these strings first. A backslash before a line break then vanishes with it, bare
// or in double quotes, so a and b join to ab; inside single quotes both characters stay. Two
// backslashes yield one, and the line break after them separates words. Shell operators are plain
// text, split only at blanks.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandLineTest,
    ::testing::Values(SplitCase{"prog a  b\tc", {"prog", "a", "b", "c"}},
                      SplitCase{"'/opt/my apps/setup' -x", {"/opt/my apps/setup", "-x"}},
                      SplitCase{"\"/a b/c\" \"d\\\"e\" 'f\\g'", {"/a b/c", "d\"e", "f\\g"}},
                      SplitCase{"a\\ b ''", {"a b", ""}},
                      SplitCase{"$(rm -rf x);`y` |&>", {"$(rm", "-rf", "x);`y`", "|&>"}},
                      SplitCase{"a \\\n b", {"a", "b"}}, SplitCase{"a\\\nb", {"ab"}},
                      SplitCase{"\\\n", {}}, SplitCase{"'a\\\nb'", {"a\\\nb"}},
                      SplitCase{"\"a\\\nb\"", {"ab"}}, SplitCase{"a\\\\\nb", {"a\\", "b"}},
                      SplitCase{"  ", {}}, SplitCase{"'open", {}, true},
                      SplitCase{"\"open", {}, true}));

TEST(QuoteWord, GivesBackExactlyOneWord) {
    // The empty word is the telling case: its quoted form cannot be empty, since a line without
    // words splits into an empty list.
    for (const char *word : {"/opt/my apps/set'up", "a\"b$c`d\\e", "", "plain"}) {
        const QString w = QString::fromLatin1(word);
        EXPECT_EQ(SplitCommandLine(QuoteWord(w)), QStringList{w}) << word;
    }
}

class RunProgramTest : public ::testing::Test {
protected:
    // A script at `name` inside the temp dir that writes its arguments to `marker`.
    QString makeScript(const QString &name) {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // printf reuses its format for each argument, so 'one arg' and two give 2|one arg|two|,
        // and the count in front shows whether words were joined or split on the way.
        f.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + marker().toLocal8Bit() + "\"\n");
        // Closed before it is run: buffered bytes must reach the file, and Linux refuses to
        // execute a file still open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QString marker() const { return dir.filePath(QStringLiteral("marker")); }
    QByteArray markerText() const {
        QFile f(marker());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(RunProgramTest, StartsAQuotedPathWithSpacesAndNothingElse) {
    const QString script = makeScript(QStringLiteral("my updates/set up.sh"));
    ProcessHandle process = RunProgram(QuoteWord(script) + QStringLiteral(" 'one arg' two"), 1);
    ASSERT_TRUE(process.isValid());
    ASSERT_TRUE(process.waitFor(10000));
    EXPECT_EQ(markerText(), "2|one arg|two|");
    // The same path unquoted names the program "…/my", which does not exist.
    EXPECT_FALSE(RunProgram(script, 1).isValid());
}

TEST_F(RunProgramTest, AFailedStartGivesAnInvalidHandleAndTheWaitEndsAtOnce) {
    const QString missing = dir.filePath(QStringLiteral("no-such-program"));
    ProcessHandle process = RunProgram(QuoteWord(missing), 1);
    EXPECT_FALSE(process.isValid());
    // A handle without a process counts as ended, so even -1 must return true and not block.
    EXPECT_TRUE(process.waitFor(-1));
    // All 32 bits set lies outside the 0 to 255 of an exit status, so a failed start cannot pass
    // for a program's own result.
    EXPECT_EQ(RunProgramAndWait(QuoteWord(missing), 1), 0xFFFFFFFFu);
    EXPECT_FALSE(RunProgram(QStringLiteral("'unterminated"), 1).isValid());
    EXPECT_FALSE(RunProgram(QString(), 1).isValid());
}

TEST_F(RunProgramTest, WaitingProcessesEventsUntilTheProgramEnds) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    // At 50 ms a tick, 350 ms leave room for about seven; asking for two tolerates a slow machine,
    // while a wait that blocked the event loop would give none.
    EXPECT_EQ(RunProgramAndWait(QStringLiteral("sleep 0.35"), 1), 0u);
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_GE(ticks, 2);
}

TEST_F(RunProgramTest, LeavesNoZombieWhetherWaitedForOrDropped) {
    ProcessHandle waited = RunProgram(QStringLiteral("true"), 1);
    ASSERT_TRUE(waited.waitFor(10000));
    const pid_t waitedPid = waited.pid();
    EXPECT_EQ(::waitpid(waitedPid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    pid_t droppedPid;
    {
        ProcessHandle dropped = RunProgram(QStringLiteral("sleep 0.1"), 1);
        ASSERT_TRUE(dropped.isValid());
        droppedPid = dropped.pid();
    }
    QElapsedTimer clock;
    clock.start();
    // A zombie keeps its /proc entry, so only a reaped child makes it vanish. Events are run
    // meanwhile, so reaping that depends on them gets its turn.
    while (QFile::exists(QStringLiteral("/proc/%1").arg(droppedPid)) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(droppedPid)));
}

// Every descriptor the limit allows is taken (close-on-exec, so the started program has
// its own), and the limit is put back at the end.
class NoDescriptorsLeft {
public:
    NoDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit tight = saved_;
        // The limit is one above the highest number allowed: if 5 is the lowest free, 21 admits 5
        // to 20, so at most sixteen opens fill the table. Only the soft limit changes, so it can
        // be raised again without privileges.
        tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 16;
        ::setrlimit(RLIMIT_NOFILE, &tight);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken_.push_back(fd);
    }
    ~NoDescriptorsLeft() {
        for (const int fd : taken_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

TEST_F(RunProgramTest, StartedWithoutAPidfdCountsAsStartedAndIsReaped) {
    const QString script = makeScript(QStringLiteral("setup.sh"));
    std::optional<ProcessHandle> waited;
    std::optional<ProcessHandle> dropped;
    {
        const NoDescriptorsLeft full;
        waited = RunProgram(QuoteWord(script) + QStringLiteral(" ran"), 1);
        dropped = RunProgram(QStringLiteral("sleep 0.1"), 1);
    }
    ASSERT_TRUE(waited->isValid());
    // A pidfd takes a descriptor and none was free, so the handle has to work from the pid alone.
    EXPECT_EQ(waited->pidfd(), -1);
    ASSERT_TRUE(waited->waitFor(10000));
    EXPECT_EQ(waited->exitStatus(), 0);
    EXPECT_EQ(markerText(), "1|ran|");

    ASSERT_TRUE(dropped->isValid());
    EXPECT_EQ(dropped->pidfd(), -1);
    const pid_t droppedPid = dropped->pid();
    dropped.reset();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(droppedPid)); }, 10000));
}

TEST_F(RunProgramTest, OpenInExplorerPassesThePathAsOneArgument) {
    makeScript(QStringLiteral("bin/xdg-open"));
    // The changed PATH lives only as long as the start itself; putting the script's directory
    // first makes it win over an installed xdg-open.
    ProcessHandle process = [&] {
        const ScopedEnv path("PATH", dir.filePath(QStringLiteral("bin")) + u':' +
                                         QString::fromLocal8Bit(qgetenv("PATH")));
        return OpenInExplorer(QStringLiteral("/srv/my updates/$HOME;x"));
    }();
    ASSERT_TRUE(process.isValid());
    ASSERT_TRUE(process.waitFor(10000));
    EXPECT_EQ(markerText(), "1|/srv/my updates/$HOME;x|");
}

struct CenterCase {
    QRect over;
    QSize form;
    QPoint expected;
};

// Each coordinate is the outer position plus half the size difference: 100 + (800 - 300) / 2 =
// 350. In the third case -201 / 2 gives -100 and -3 / 2 gives -1, where rounding down would give
// -101 and -2.
TEST(CenterForm, CentresOnOuterGeometryTruncatingTowardZero) {
    const CenterCase cases[] = {
        {{100, 50, 800, 600}, {300, 200}, {350, 250}},
        {{100, 50, 800, 600}, {300, 701}, {350, 0}}, // 101 taller: 50 above (-101/2 = -50)
        {{0, 0, 100, 100}, {301, 103}, {-100, -1}},  // odd differences round toward zero
        {{-500, 20, 11, 11}, {10, 10}, {-500, 20}},  // no clamping to the screen
    };
    for (const CenterCase &c : cases) {
        QWidget over;
        over.setGeometry(c.over); // never shown: only its position and size count
        QWidget form;
        form.resize(c.form);
        CenterForm(&form, &over);
        EXPECT_EQ(form.pos(), c.expected) << c.over.x() << "," << c.form.height();
    }
}

TEST(PlayBeep, ReportsTheSoundTypeOnlyWhileEnabled) {
    BeepRecorder beeps;
    PlayBeep(MB_OK);
    PlayBeep(MB_ICONHAND);
    // A global switch, set back below so that later tests still find it on.
    BeepEnabled = false;
    PlayBeep(MB_OK);
    BeepEnabled = true;
    EXPECT_EQ(beeps.heard, (std::vector<quint16>{0, 16}));
}

TEST(LastErrorText, GivesTheSystemTextWithALineBreak) {
    errno = ENOENT;
    EXPECT_EQ(LastErrorText(), u"No such file or directory\n");
    errno = 98765;
    EXPECT_EQ(LastErrorText(), u"Unknown error 98765\n");
}

} // namespace
