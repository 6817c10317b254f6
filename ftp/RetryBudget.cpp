/*
 * Paces the tries after a lost connection and words the messages about them. The budget is a span
 * of time without progress: progressed() starts it afresh, nextPause() grants a pause only when it
 * ends inside that span, and leftMs() tells what remains. The message functions hold no state and
 * take their numbers from the caller.
 */
#include "ftp/RetryBudget.h"

#include "ftp/ProgressThrottle.h"
#include "ftp/TransferMeter.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

RetryBudget::RetryBudget(qint64 budgetMs, Clock clock)
    : budgetMs_(budgetMs)
    , clock_(clock ? std::move(clock) : Clock(monotonicMs)) {
    // Reads clock_, so it runs after the members are set; without it the span would have no
    // starting point.
    restart();
}

void RetryBudget::restart() {
    progressed();
}

void RetryBudget::progressed() {
    lastProgressAt_ = clock_();
    // After progress, the next loss begins with the first pause again.
    nextPause_ = 0;
}

std::optional<qint64> RetryBudget::nextPause() {
    if (pausesMs.empty())
        return std::nullopt;
    // Past the end of pausesMs the last pause repeats: with three entries, the fifth pause uses
    // index min(4, 2) = 2.
    const qint64 pause = pausesMs[std::min(nextPause_, pausesMs.size() - 1)];
    // A pause ending exactly at the limit is refused. With progress at 0, a budget of 60000 and a
    // pause of 4000, the pause is granted at 55999 but not at 56000.
    if (clock_() + pause >= lastProgressAt_ + budgetMs_)
        return std::nullopt;
    ++nextPause_;
    return pause;
}

qint64 RetryBudget::leftMs() const {
    // The clock may have passed the end of the span; the result is then 0, not negative.
    return std::max<qint64>(0, lastProgressAt_ + budgetMs_ - clock_());
}

namespace {

// Rounds up, so 1500 ms reads "2 s" and a short wait is not shown as "0 s".
QString wholeSeconds(qint64 ms) {
    return QCoreApplication::translate("RetryBudget", "%1 s")
        .arg(static_cast<qint64>(std::ceil(static_cast<double>(ms) / 1000.0)));
}

// A span of the budget in whole seconds: "4 s", "45 s", "3 min 40 s", "1 h 5 min".
QString budgetText(qint64 ms) {
    const double seconds = std::ceil(static_cast<double>(ms) / 1000.0);
    // The rounded value decides: 9000 ms gives "9 s", while 9001 ms rounds up to 10 and goes to
    // durationText().
    return seconds < 10 ? wholeSeconds(ms) : durationText(seconds);
}

QString lostAfter(qint64 received, qint64 expected) {
    // An expected size of 0 or less counts as unknown, so the total is left out.
    if (expected > 0)
        return QCoreApplication::translate("RetryBudget", "Connection lost after %1 of %2 bytes")
            .arg(received)
            .arg(expected);
    return QCoreApplication::translate("RetryBudget", "Connection lost after %1 bytes")
        .arg(received);
}

} // namespace

QString retryLine(RetryStep step, qint64 pauseMs, int attempt, qint64 budgetLeftMs, qint64 received,
                  qint64 expected) {
    const QString pause = wholeSeconds(pauseMs);
    const QString budget = budgetText(budgetLeftMs);
    const QString n = QString::number(attempt);
    switch (step) {
    case RetryStep::Connect:
        return QCoreApplication::translate(
                   "RetryBudget",
                   "The connection to the server failed; trying again in %1 (try %2, budget %3 "
                   "left)...")
            .arg(pause, n, budget);
    case RetryStep::Listing:
        return QCoreApplication::translate(
                   "RetryBudget",
                   "The listing transfer was cut; trying again in %1 (try %2, budget %3 left)...")
            .arg(pause, n, budget);
    case RetryStep::Update:
        // This is the one step that uses received and expected; with nothing received there is no
        // position to resume from, so the text speaks of a new try.
        if (received > 0)
            return QCoreApplication::translate("RetryBudget",
                                               "%1; resuming in %2 (try %3, budget %4 left)...")
                .arg(lostAfter(received, expected), pause, n, budget);
        return QCoreApplication::translate(
                   "RetryBudget",
                   "The update transfer was cut before its first byte; trying again in %1 (try "
                   "%2, budget %3 left)...")
            .arg(pause, n, budget);
    case RetryStep::Signature:
        return QCoreApplication::translate(
                   "RetryBudget",
                   "The signature transfer was cut; trying again in %1 (try %2, budget %3 "
                   "left)...")
            .arg(pause, n, budget);
    }
    // Reached only by a step that has no case above.
    return {};
}

// budgetMs is told as the time that passed without a byte, so it is the whole budget and not the
// remainder that retryLine() takes.
QString budgetSpentLine(RetryStep step, qint64 budgetMs, qint64 received, qint64 expected) {
    const QString budget = budgetText(budgetMs);
    switch (step) {
    case RetryStep::Connect:
        return QCoreApplication::translate(
                   "RetryBudget",
                   "No connection to the server within the retry budget (%1 without a byte); no "
                   "more tries.")
            .arg(budget);
    case RetryStep::Listing:
        return QCoreApplication::translate(
                   "RetryBudget",
                   "The listing was not received within the retry budget (%1 without a byte); "
                   "no more tries.")
            .arg(budget);
    case RetryStep::Update:
        if (received > 0)
            return QCoreApplication::translate(
                       "RetryBudget",
                       "%1; no more tries: %2 without a byte spent the retry budget.")
                .arg(lostAfter(received, expected), budget);
        return QCoreApplication::translate(
                   "RetryBudget",
                   "The update transfer did not start within the retry budget (%1 without a "
                   "byte); no more tries.")
            .arg(budget);
    case RetryStep::Signature:
        return QCoreApplication::translate(
                   "RetryBudget",
                   "The signature was not received within the retry budget (%1 without a byte); "
                   "no more tries.")
            .arg(budget);
    }
    return {};
}
