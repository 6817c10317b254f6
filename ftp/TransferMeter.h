#pragma once

// What the dialogs show of a transfer's progress: the count against the listing's size, the
// share of it for a progress bar, and in human units the rate, the time left and, at the
// end, how much arrived in how long.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// "<count> of <expected>", the size as the listing gave it.
QString countOfExpectedText(qint64 count, double expected);
// The same of two sizes already written ("1.5 MiB of 3.0 MiB").
QString countOfExpectedText(const QString &count, const QString &expected);
// The count as a percentage of expected; a count above it gives 100 (a full bar).
int percentOfExpected(qint64 count, double expected);

// A byte count in binary units as the locale writes them (QLocale::formattedDataSize):
// "900 bytes", "1.5 KiB", "39.2 MiB", "512 MiB", "1.1 GiB" (one decimal below 100 of a unit).
QString byteSizeText(qint64 bytes);
// A time span: "0.4 s" (tenths below ten seconds), "12 s", "2 min 5 s", "1 h 3 min".
QString durationText(double seconds);

// Measures one transfer from its first count on: the rate, smoothed over the last seconds
// and taken anew at most twice a second, so that what it shows changes that often at most.
class TransferMeter {
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic
    explicit TransferMeter(Clock clock = {});

    // Forgets the transfer: the next count starts a new one.
    void restart();
    // The count so far (the first one starts the measurement).
    void record(qint64 count);

    // Bytes a second, once half a second has been measured.
    std::optional<double> bytesPerSecond() const;
    // "3.2 MiB/s, 7 s left" against the expected size ("3.2 MiB/s" when it is not known or
    // passed); empty until there is a rate.
    QString rateText(double expected) const;
    // "Received 39.2 MiB in 12 s (3.3 MiB/s)": what arrived since the first count.
    QString summaryText() const;

private:
    Clock clock_;
    std::optional<qint64> startedAt_;
    qint64 lastCount_ = 0;
    qint64 sampledAt_ = 0;
    qint64 sampledCount_ = 0;
    qint64 lastAt_ = 0;
    std::optional<double> rate_;
};

// What a progress shows in place of the rate while no byte arrives: "stalled", and during
// the pause before a new try "waiting to try again (N s)" (whole seconds, rounded up).
QString stalledText();
QString waitingToTryAgainText(qint64 pauseLeftMs);
