/*
 * Lets a progress count through when the interval has passed and keeps the latest one held back
 * for the end.
 */
#include "ftp/ProgressThrottle.h"

#include <QElapsedTimer>

qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

ProgressThrottle::ProgressThrottle(qint64 intervalMs, Clock clock)
    : intervalMs_(intervalMs)
    , clock_(clock ? std::move(clock) : Clock(monotonicMs)) {}

void ProgressThrottle::restart() {
    lastShownAt_.reset();
    pending_.reset();
}

bool ProgressThrottle::offer(qint64 count) {
    const qint64 now = clock_();
    // With an interval of 50 and a count shown at 100, one offered at 149 is held back, replacing
    // any older one, and one at 150 is shown.
    if (lastShownAt_ && now - *lastShownAt_ < intervalMs_) {
        pending_ = count;
        return false;
    }
    lastShownAt_ = now;
    // An older held-back count must not follow a newer shown one.
    pending_.reset();
    return true;
}

std::optional<qint64> ProgressThrottle::takePending() {
    return std::exchange(pending_, std::nullopt);
}
