#include "ftp/TransferProgress.h"

#include <gtest/gtest.h>

namespace {

struct ProgressCase {
    qint64 count;
    double expected;
    const char *text;
    int percent;
};

class TransferProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// Sizes of any length show in full (no exponent), and a count past the listing's size fills
// the bar without passing it.
TEST_P(TransferProgressTest, ShowsTheCountAgainstTheListedSize) {
    const ProgressCase &c = GetParam();
    EXPECT_EQ(countOfExpectedText(c.count, c.expected), QString::fromLatin1(c.text));
    EXPECT_EQ(percentOfExpected(c.count, c.expected), c.percent);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TransferProgressTest,
    ::testing::Values(ProgressCase{0, 149, "0 of 149", 0}, ProgressCase{74, 149, "74 of 149", 49},
                      ProgressCase{266232496, 1073741824, "266232496 of 1073741824", 24},
                      ProgressCase{1073741824, 1073741824, "1073741824 of 1073741824", 100},
                      ProgressCase{300, 149, "300 of 149", 100}));

} // namespace
