#pragma once

// Decides which progress counts a dialog shows: the first, then at most one per interval
// (about 20 a second by default), and the last one offered once the transfer has ended, so
// that showing progress costs nothing per received chunk.

#include <QtGlobal>

#include <functional>
#include <optional>

// Milliseconds since the first call, from a monotonic clock: the default clock of the
// throttle and of the transfer meter.
qint64 monotonicMs();

class ProgressThrottle {
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic
    explicit ProgressThrottle(qint64 intervalMs = 50, Clock clock = {});

    // Forgets everything: the next offer is shown.
    void restart();
    // Records `count`; true when it is to be shown now.
    bool offer(qint64 count);
    // The last count offered and not shown, once; for the final display.
    [[nodiscard]] std::optional<qint64> takePending();

private:
    qint64 intervalMs_;
    Clock clock_;
    std::optional<qint64> lastShownAt_;
    std::optional<qint64> pending_;
};
