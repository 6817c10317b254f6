#include "ftp/ProgressThrottle.h"

#include <gtest/gtest.h>

namespace {

// Offers at given times (ms) and what is shown: the first at once, then one per interval,
// and the last held-back count once at the end.
TEST(ProgressThrottle, ShowsAtMostOnePerIntervalAndTheLastAtTheEnd) {
    qint64 now = 0;
    ProgressThrottle throttle(50, [&] { return now; });
    struct Offer {
        qint64 at;
        qint64 count;
        bool shown;
    };
    const Offer offers[] = {{0, 10, true},   {10, 20, false}, {49, 30, false}, {50, 40, true},
                            {60, 50, false}, {200, 60, true}, {210, 70, false}};
    for (const Offer &o : offers) {
        now = o.at;
        EXPECT_EQ(throttle.offer(o.count), o.shown) << "at " << o.at;
    }
    EXPECT_EQ(throttle.takePending(), 70);
    EXPECT_EQ(throttle.takePending(), std::nullopt);

    now = 220; // a new transfer shows its first count at once
    throttle.restart();
    EXPECT_TRUE(throttle.offer(5));
    EXPECT_EQ(throttle.takePending(), std::nullopt);
}

} // namespace
