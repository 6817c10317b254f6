// The dialog's component events on their own: the trace line marks and the progress line
// and bar.

#include "standalone/UPDateDlg.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnusedTrustedKey.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

using standalone::TUPDateMwDlg;

namespace {

struct TraceCase {
    const char *line;
    bool cancelled;
    const char *shown; // nullptr: dropped
};

class TraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, ShowsTheLineAsTheLogMarksIt) {
    const ScopedEnv trustedKey("MWUPD_TRUSTED_KEY", unusedTrustedKey());
    TUPDateMwDlg dialog(nullptr);
    dialog.Cancelled = GetParam().cancelled;
    QString msg = QString::fromLatin1(GetParam().line);
    dialog.FTPDisplay(msg);
    const QString log = dialog.display->toPlainText();
    if (GetParam().shown) {
        EXPECT_EQ(log, QString::fromLatin1(GetParam().shown));
    } else {
        EXPECT_TRUE(log.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TraceTest,
    ::testing::Values(TraceCase{"! Abort requested", false, "< Abort requested"},
                      TraceCase{"< 220 ready", false, "< 220 ready"},
                      TraceCase{"> USER anonymous!", false, "> USER anonymous!"},
                      TraceCase{"<b>not rich</b>", false, "<b>not rich</b>"},
                      TraceCase{"< 226 done", true, nullptr}));

struct ProgressCase {
    double expectedSize;
    qint64 count;
    bool cancelled;
    const char *line;
    int bar;
    bool abort;
    const char *shortLine = ""; // shown where the line does not fit the counter
};

// The counter's text: the exact line where it fits the counter at its own font, else the
// shorter one.
QString counterText(const QLabel *counter, const char *line, const char *shortLine) {
    const QString exact = QString::fromLatin1(line);
    return counter->fontMetrics().horizontalAdvance(exact) <= counter->contentsRect().width()
               ? exact
               : QString::fromLatin1(shortLine);
}

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, ShowsTheCountAgainstTheExpectedSize) {
    const ProgressCase &c = GetParam();
    TUPDateMwDlg dialog(nullptr);
    dialog.ExpectedSize = c.expectedSize;
    dialog.Cancelled = c.cancelled;
    bool abort = false;
    dialog.FTPProgress(c.count, abort);
    EXPECT_EQ(dialog.Panel1->text(), counterText(dialog.Panel1, c.line, c.shortLine));
    EXPECT_EQ(dialog.ProgressBar->value(), c.bar);
    EXPECT_EQ(dialog.ProgressBar->text(), QStringLiteral("%1%").arg(c.bar));
    EXPECT_EQ(abort, c.abort);
    EXPECT_EQ(dialog.LastCount, c.line[0] ? c.count : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ProgressTest,
    ::testing::Values(ProgressCase{12345, 6172, false, "6172 of 12345 bytes", 49, false},
                      ProgressCase{100, 150, false, "150 of 100 bytes", 100, false},
                      ProgressCase{2147483647, 2147483647, false, "2147483647 of 2147483647 bytes",
                                   100, false, "2.0 GiB of 2.0 GiB"},
                      ProgressCase{0, 50, false, "", 0, false},
                      ProgressCase{12345, 6172, true, "", 0, true}));

// Once the progress event carries a rate, the bar tells it and the time left beside its
// percentage; the counter keeps its text.
TEST(ProgramProgress, TheBarShowsThePercentageTheRateAndTheTimeLeft) {
    TUPDateMwDlg dialog(nullptr);
    dialog.ExpectedSize = 10485760;
    bool abort = false;
    dialog.FTPProgress(0, abort);
    EXPECT_EQ(dialog.ProgressBar->text(), u"0%");
    dialog.FTPProgress(1048576, abort, QStringLiteral("2.0 MiB/s, 5 s left"));
    EXPECT_EQ(dialog.Panel1->text(),
              counterText(dialog.Panel1, "1048576 of 10485760 bytes", "1.0 MiB of 10.0 MiB"));
    EXPECT_EQ(dialog.ProgressBar->text(), u"10%   2.0 MiB/s, 5 s left");
    EXPECT_EQ(dialog.ProgressBar->accessibleDescription(), u"2.0 MiB/s, 5 s left");
}

} // namespace
