#include "ftp/TransferMeter.h"

#include "ftp/ProgressThrottle.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

QString countOfExpectedText(qint64 count, double expected) {
    return QCoreApplication::translate("TransferProgress", "%1 of %2")
        .arg(QString::number(count), QString::number(expected, 'g', 15));
}

int percentOfExpected(qint64 count, double expected) {
    const double percent = static_cast<double>(count) / expected * 100.0;
    return static_cast<int>(std::min(percent, 100.0));
}

QString countOfExpectedText(const QString &count, const QString &expected) {
    return QCoreApplication::translate("TransferProgress", "%1 of %2").arg(count, expected);
}

QString byteSizeText(qint64 bytes) {
    // The unit formattedDataSize picks: the largest power of 1024 not above the count.
    const int power = bytes < 1024 ? 0 : (63 - qCountLeadingZeroBits(quint64(bytes))) / 10;
    const double value = static_cast<double>(bytes) / std::pow(1024.0, power);
    int decimals = value < 99.95 ? 1 : 0;
    // What would round to 1024 of a unit is shown as 1.0 of the next.
    if (power > 0 && value >= 1023.5) {
        bytes = static_cast<qint64>(std::pow(1024.0, power + 1));
        decimals = 1;
    }
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.formattedDataSize(bytes, decimals, QLocale::DataSizeIecFormat);
}

QString durationText(double seconds) {
    seconds = std::max(seconds, 0.0);
    if (seconds < 9.95)
        return QCoreApplication::translate("TransferProgress", "%1 s")
            .arg(QLocale().toString(seconds, 'f', 1));
    const qint64 whole = std::llround(seconds);
    if (whole < 60)
        return QCoreApplication::translate("TransferProgress", "%1 s").arg(whole);
    if (whole < 3600)
        return QCoreApplication::translate("TransferProgress", "%1 min %2 s")
            .arg(whole / 60)
            .arg(whole % 60);
    return QCoreApplication::translate("TransferProgress", "%1 h %2 min")
        .arg(whole / 3600)
        .arg(whole % 3600 / 60);
}

namespace {

// A new rate is taken from at least this much time.
constexpr qint64 kSampleMs = 500;
// The smoothing's time constant: a change of rate shows mostly within a few seconds.
constexpr double kSmoothingMs = 3000.0;

} // namespace

TransferMeter::TransferMeter(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(monotonicMs)) {}

void TransferMeter::restart() {
    startedAt_.reset();
    rate_.reset();
    lastCount_ = sampledCount_ = 0;
}

void TransferMeter::record(qint64 count) {
    const qint64 now = clock_();
    lastCount_ = count;
    lastAt_ = now;
    if (!startedAt_) {
        // The first count marks the start; what it counts arrived before the clock ran.
        startedAt_ = now;
        sampledAt_ = now;
        sampledCount_ = count;
        return;
    }
    const qint64 span = now - sampledAt_;
    if (span < kSampleMs)
        return;
    const double recent = static_cast<double>(count - sampledCount_) * 1000.0 / span;
    const double weight = 1.0 - std::exp(-span / kSmoothingMs);
    rate_ = rate_ ? *rate_ + weight * (recent - *rate_) : recent;
    sampledAt_ = now;
    sampledCount_ = count;
}

std::optional<double> TransferMeter::bytesPerSecond() const {
    return rate_;
}

QString TransferMeter::rateText(double expected) const {
    if (!rate_)
        return {};
    const QString rate = QCoreApplication::translate("TransferProgress", "%1/s")
                             .arg(byteSizeText(std::llround(*rate_)));
    // From the count the rate was taken at, so that the text changes only with the rate.
    const double left = expected - static_cast<double>(sampledCount_);
    if (!(left > 0) || !(*rate_ > 0))
        return rate;
    // Whole seconds, rounded up: "0 s left" only once nothing is left.
    const double seconds = std::ceil(left / *rate_);
    const QString time =
        seconds < 10
            ? QCoreApplication::translate("TransferProgress", "%1 s").arg(seconds, 0, 'f', 0)
            : durationText(seconds);
    return QCoreApplication::translate("TransferProgress", "%1, %2 left").arg(rate, time);
}

QString TransferMeter::summaryText() const {
    const qint64 elapsedMs = startedAt_ ? lastAt_ - *startedAt_ : 0;
    if (elapsedMs <= 0)
        return QCoreApplication::translate("TransferProgress", "Received %1 in %2")
            .arg(byteSizeText(lastCount_), durationText(0.0));
    return QCoreApplication::translate("TransferProgress", "Received %1 in %2 (%3/s)")
        .arg(byteSizeText(lastCount_), durationText(elapsedMs / 1000.0),
             byteSizeText(std::llround(static_cast<double>(lastCount_) * 1000.0 / elapsedMs)));
}

QString stalledText() {
    return QCoreApplication::translate("TransferProgress", "stalled");
}

QString waitingToTryAgainText(qint64 pauseLeftMs) {
    const qint64 seconds = (std::max<qint64>(pauseLeftMs, 0) + 999) / 1000;
    return QCoreApplication::translate("TransferProgress", "waiting to try again (%1 s)")
        .arg(seconds);
}
