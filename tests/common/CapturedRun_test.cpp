/*
 * Runs small shell scripts through RunCaptured and captureOutput and compares the collected list
 * of lines with what the script wrote. The list mixes program output with status lines and ends in
 * a fixed trailer, which status() and withTrailer() build for the expected values. Further tests
 * cover the wait: events go on being handled, a time limit ends it, and a flood of output stays
 * within bounds. The failure tests need WarningBoxCloser, because a run that cannot start opens a
 * modal box and returns only after that box is closed.
 */
#include "common/formkit/CapturedRunBox.h"
#include "common/utility/UPDutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// QuoteWord keeps the script together as the single argument after -c when the command line is
// split into words.
QString shellCommand(const QString &script) {
    return QStringLiteral("/bin/sh -c ") + QuoteWord(script);
}

// The third number is the count of bytes waiting in the pipe before a read; 'a\nb\n' gives "1  0
// 4  0".
QString status(int available) {
    return QStringLiteral("1  0  %1  0").arg(available);
}

// Takes the list by value, so callers can pass a literal. The closing status line shows 0 because
// the pipe is empty by then.
QStringList withTrailer(QStringList lines) {
    lines << status(0) << QString() << QStringLiteral("Finished!");
    return lines;
}

// Makes the test names readable in place of googletest's running numbers; the names must be unique
// within a suite and free of spaces.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case> &param) {
    return param.param.name;
}

struct OutputCase {
    const char *name;
    QString script;
    QStringList expected;
};

class CapturedOutputTest : public ::testing::TestWithParam<OutputCase> {};

// Programs that end at once: all output comes through the drain, chunk by chunk.
TEST_P(CapturedOutputTest, CollectsLinesAndTrailer) {
    // The old entry must be gone afterwards: a run replaces the list and does not append to it.
    QStringList lines{QStringLiteral("old")};
    RunCaptured(shellCommand(GetParam().script), lines);
    EXPECT_EQ(lines, GetParam().expected);
}

// A status line stands before the lines its read completed. In ChunksOf1023, 2500 x and a newline
// make 2501 bytes; reads of 1023 leave 1478 and then 455, and the line appears after the third
// read, when its newline has arrived. Carriage returns and NUL bytes count in the status number
// but are dropped from the text: 'x\0y\rz\n\n' is 7 bytes and gives "xyz" and an empty line.
std::vector<OutputCase> outputCases() {
    const QString longLine(2500, u'x');
    return {
        {"CrLf", "printf 'a\\r\\nb\\r\\n'", withTrailer({status(6), "a", "b"})},
        {"LfOnly", "printf 'a\\nb\\n'", withTrailer({status(4), "a", "b"})},
        {"NulAndCrDropped", "printf 'x\\0y\\rz\\n\\n'", withTrailer({status(7), "xyz", ""})},
        {"OneByteRead", "printf '\\n'", withTrailer({status(1), ""})},
        {"UnterminatedLastLine", "printf 'a\\nrest'", withTrailer({status(6), "a", "rest"})},
        {"NothingWritten", "exit 3", withTrailer({})},
        {"StderrNotCollected", "echo err >&2; echo out", withTrailer({status(4), "out"})},
        {"ChunksOf1023", "head -c 2500 /dev/zero | tr '\\0' x; echo",
         withTrailer({status(2501), status(1478), status(455), longLine})},
    };
}

INSTANTIATE_TEST_SUITE_P(Programs, CapturedOutputTest, ::testing::ValuesIn(outputCases()),
                         caseName<OutputCase>);

// The first script ends without a newline. If its text were kept between runs, the second list
// would hold "lefta" in place of "a".
TEST(CapturedRunTest, PendingTextDoesNotLeakIntoTheNextRun) {
    QStringList first;
    RunCaptured(shellCommand("printf 'left'"), first);
    QStringList second;
    RunCaptured(shellCommand("printf 'a\\n'"), second);
    EXPECT_EQ(second, withTrailer({status(2), "a"}));
}

TEST(CapturedRunTest, ReadsWhileWaitingAndProcessesEvents) {
    bool timerRan = false;
    // A zero timer fires only when an event loop turns, so the flag proves that the run handles
    // events while it waits.
    QTimer::singleShot(0, [&] { timerRan = true; });
    QStringList lines;
    RunCaptured(shellCommand("echo one; sleep 0.4; echo two"), lines);
    EXPECT_TRUE(timerRan);
    // At least "one", "two" and the three trailer lines. The exact size is left open, since "two"
    // may be read during the wait or in the drain, where a status line precedes it.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.first(), "one"); // taken in a wait pass: no status line before it
    EXPECT_TRUE(lines.contains("two"));
    EXPECT_EQ(lines.mid(lines.size() - 3), withTrailer({}));
}

TEST(CapturedRunTest, WaitLimitLeavesTheProgramRunning) {
    QTemporaryDir dir;
    const QString go = dir.filePath("go");
    const QString marker = dir.filePath("marker");
    QStringList lines;
    // The program cannot end before the test creates "go": the run returning with only the
    // first line shows it stopped waiting at its limit while the program went on.
    RunCaptured(shellCommand("echo start; while [ ! -e " + QuoteWord(go) +
                             " ]; do sleep 0.02; done; echo late; touch " + QuoteWord(marker)),
                lines, 300);
    EXPECT_EQ(lines, withTrailer({"start"}));
    EXPECT_FALSE(QFileInfo::exists(marker));
    // Creating the file releases the script's loop; the temporary QFile closes it again at the end
    // of the statement.
    QFile(go).open(QIODevice::WriteOnly);
    // Still writing after the run: neither blocked nor killed by a broken pipe.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(marker); }, 5000));
}

struct FloodCase {
    const char *name;
    QString script;
    bool cut; // the program keeps the pipe full when the run stops waiting
};

class CapturedFloodTest : public ::testing::TestWithParam<FloodCase> {};

// A program that writes far more than the bound, during the wait and after it: the run
// still returns, within the bound, with the notice before the trailer where output was cut.
TEST_P(CapturedFloodTest, ReturnsWithBoundedOutput) {
    // Limits of 65536 bytes and 1000 lines, far below the 200000000 bytes the scripts try to
    // write.
    const CaptureBounds bounds{64 * 1024, 1000};
    QStringList lines;
    EXPECT_EQ(captureOutput(shellCommand(GetParam().script), lines, 300, bounds), std::nullopt);
    ASSERT_GE(lines.size(), 3);
    qint64 bytes = 0;
    for (const QString &line : lines)
        bytes += line.size();
    // Allows for 200 status lines of 20 characters; one showing 65536 waiting bytes has 14. The
    // output is ASCII, so characters and bytes count the same.
    EXPECT_LE(bytes, bounds.bytes + 200 * 20); // the status lines come on top
    EXPECT_LE(lines.size(), bounds.lines + 200);
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QString(), "Finished!"}));
    if (GetParam().cut) {
        // The trailer takes the last three places, which puts the notice fourth from the end.
        EXPECT_TRUE(lines[lines.size() - 4].startsWith("Output cut: ")) << lines.size();
    }
}

// In the third case exec turns the shell itself into head, so the started program ends after
// 2000000 bytes while its background child still holds the pipe and writes. The run must not wait
// for the pipe to close, and the notice is not asked for there.
INSTANTIATE_TEST_SUITE_P(
    Programs, CapturedFloodTest,
    ::testing::Values(FloodCase{"ShortLines", "yes | head -c 200000000", true},
                      FloodCase{"OneEndlessLine", "head -c 200000000 /dev/zero | tr '\\0' x", true},
                      FloodCase{"ChildWritesOnAfterExit",
                                "(yes | head -c 200000000) & exec head -c 2000000 /dev/zero",
                                false}),
    caseName<FloodCase>);

// Closes the warning box as a user would and remembers what it said.
struct WarningBoxCloser {
    QString text;
    QString caption;
    // Starts as NoIcon, so a box that never appears cannot pass the icon check.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer timer;

    // The box blocks the calling test inside its own event loop, so a repeating timer has to find
    // it from there. The slot keeps a pointer to this object, which must therefore stay where it
    // was created.
    WarningBoxCloser() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Read before the click, which ends the box.
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start();
    }
};

struct StartFailure {
    const char *name;
    const char *commandLine;
};

class CapturedStartFailureTest : public ::testing::TestWithParam<StartFailure> {};

// Covers a missing program, an empty command and an unclosed quote. The old entry is removed even
// though nothing ran.
TEST_P(CapturedStartFailureTest, WarnsAndLeavesTheListEmpty) {
    WarningBoxCloser closer;
    QStringList lines{QStringLiteral("old")};
    RunCaptured(QString::fromLatin1(GetParam().commandLine), lines);
    EXPECT_EQ(closer.text, "Could not create process");
    EXPECT_EQ(closer.caption, "0");
    EXPECT_EQ(closer.icon, QMessageBox::Warning);
    EXPECT_TRUE(lines.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Commands, CapturedStartFailureTest,
                         ::testing::Values(StartFailure{"Missing", "/nonexistent/program arg"},
                                           StartFailure{"Empty", ""},
                                           StartFailure{"OpenQuote", "/bin/true 'open"}),
                         caseName<StartFailure>);

TEST(CapturedRunTest, NoPipeWarnsAndKeepsTheList) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own memory checks need a pipe, which this test denies";
#endif
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup() returns the lowest free descriptor number, so every number below it is in use.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    // The limit is one above the highest number allowed. If the lowest free number is 5, a limit
    // of 6 leaves just 5 to open, and pipe() fails.
    tight.rlim_cur = static_cast<rlim_t>(lowestFree) + 1; // one descriptor free, a pipe needs two
    WarningBoxCloser closer;
    // Lifts the limit again on the first tick, while the run is still inside the box's event loop.
    // Slots run in the order they were connected, so the closer looks for the box first.
    QObject::connect(&closer.timer, &QTimer::timeout, [&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    QStringList lines{QStringLiteral("old")};
    RunCaptured(shellCommand("echo x"), lines);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(closer.text, "Not a valid Handle for STDOUT");
    // Here the old entry stays, unlike after a failed start, which empties the list.
    EXPECT_EQ(lines, QStringList{"old"});
}

} // namespace
