#include "ftp/TransferMeter.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ProgressCase {
    qint64 count;
    double expected;
    const char *text;
    int percent;
};

class TransferMeterTest : public ::testing::TestWithParam<ProgressCase> {};

// Sizes of any length show in full (no exponent), and a count past the listing's size fills
// the bar without passing it.
TEST_P(TransferMeterTest, ShowsTheCountAgainstTheListedSize) {
    const ProgressCase &c = GetParam();
    EXPECT_EQ(countOfExpectedText(c.count, c.expected), QString::fromLatin1(c.text));
    EXPECT_EQ(percentOfExpected(c.count, c.expected), c.percent);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TransferMeterTest,
    ::testing::Values(ProgressCase{0, 149, "0 of 149", 0}, ProgressCase{74, 149, "74 of 149", 49},
                      ProgressCase{266232496, 1073741824, "266232496 of 1073741824", 24},
                      ProgressCase{1073741824, 1073741824, "1073741824 of 1073741824", 100},
                      ProgressCase{300, 149, "300 of 149", 100}));

} // namespace

namespace {

struct UnitCase {
    qint64 bytes;
    const char *size;
    double seconds;
    const char *duration;
};

// Sizes in binary units with one decimal below a hundred, times in the units a person reads.
TEST(HumanUnits, SizesAndDurations) {
    const UnitCase cases[] = {
        {0, "0 bytes", 0.0, "0.0 s"},
        {1023, "1023 bytes", 0.44, "0.4 s"},
        {1024, "1.0 KiB", 9.94, "9.9 s"},
        {1536, "1.5 KiB", 12.4, "12 s"},
        {1048524, "1.0 MiB", 59.4, "59 s"}, // 1023.95 KiB rounds up into the next unit
        {41052728, "39.2 MiB", 125.0, "2 min 5 s"},
        {536870912, "512 MiB", 3600.0, "1 h 0 min"},
        {2147483648LL, "2.0 GiB", 3780.0, "1 h 3 min"},
    };
    for (const UnitCase &c : cases) {
        EXPECT_EQ(byteSizeText(c.bytes), QString::fromLatin1(c.size)) << c.bytes;
        EXPECT_EQ(durationText(c.seconds), QString::fromLatin1(c.duration)) << c.seconds;
    }
}

struct SummaryCase {
    qint64 bytes;
    qint64 elapsedMs;
    const char *summary;
};

// How much arrived in how long, from the first count to the last.
TEST(TransferMeter, SummarySaysHowMuchArrivedInHowLong) {
    const SummaryCase cases[] = {
        {900, 0, "Received 900 bytes in 0.0 s"},
        {1536, 300, "Received 1.5 KiB in 0.3 s (5.0 KiB/s)"},
        {41052728, 12400, "Received 39.2 MiB in 12 s (3.2 MiB/s)"},
        {2147483648LL, 725000, "Received 2.0 GiB in 12 min 5 s (2.8 MiB/s)"},
    };
    for (const SummaryCase &c : cases) {
        qint64 now = 1000;
        TransferMeter meter([&] { return now; });
        meter.record(0);
        now += c.elapsedMs;
        meter.record(c.bytes);
        EXPECT_EQ(meter.summaryText(), QString::fromLatin1(c.summary)) << c.bytes;
    }
}

struct RateStep {
    qint64 atMs;
    qint64 count;
    const char *text; // rateText against 10 MiB
};

// The rate is taken at most twice a second and smoothed: a sudden drop shows gradually.
TEST(TransferMeter, RateAndTimeLeftAreSmoothedAndTakenTwiceASecondAtMost) {
    constexpr qint64 kMiB = 1048576;
    qint64 now = 0;
    TransferMeter meter([&] { return now; });
    const RateStep steps[] = {
        {0, 0, ""},                             // no rate before half a second
        {300, kMiB / 2, ""},                    //
        {500, kMiB, "2.0 MiB/s, 5 s left"},     // 9 MiB at 2 MiB/s: 4.5 s, shown as 5
        {700, 2 * kMiB, "2.0 MiB/s, 5 s left"}, // within half a second: not taken
        {1000, 2 * kMiB, "2.0 MiB/s, 4 s left"},
        {1500, 2 * kMiB + kMiB / 2, "1.8 MiB/s, 5 s left"}, // 1 MiB/s for half a second
        {2000, 10 * kMiB, "3.9 MiB/s"},                     // all there: no time left
    };
    for (const RateStep &s : steps) {
        now = s.atMs;
        meter.record(s.count);
        EXPECT_EQ(meter.rateText(10.0 * kMiB), QString::fromLatin1(s.text)) << "at " << s.atMs;
    }
    EXPECT_EQ(meter.rateText(0), u"3.9 MiB/s") << "no size known: the rate alone";

    meter.restart();
    now = 5000;
    meter.record(0);
    EXPECT_EQ(meter.rateText(10.0 * kMiB), QString()) << "a new transfer measures anew";
}

TEST(TransferMeter, LongTimesLeftInMinutesAndHours) {
    struct {
        double secondsLeft;
        const char *text;
    } const cases[] = {{0.5, "100 KiB/s, 1 s left"},
                       {125, "100 KiB/s, 2 min 5 s left"},
                       {3780, "100 KiB/s, 1 h 3 min left"}};
    for (const auto &c : cases) {
        qint64 now = 0;
        TransferMeter meter([&] { return now; });
        meter.record(0);
        now = 1000;
        meter.record(102400);
        EXPECT_EQ(meter.rateText(102400 + c.secondsLeft * 102400), QString::fromLatin1(c.text));
    }
}

} // namespace
