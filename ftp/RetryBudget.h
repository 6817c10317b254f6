#pragma once

// How long a run keeps trying a step that failed in a way the network explains (a timeout,
// a reset, a refused or unreachable connection, 421/425/426): for a budget of time counted
// from the last byte that arrived, so a download that keeps making progress never runs out
// of it. Between tries come pauses of 1, 2, 4, 8 and then 15 s each; the pauses start over
// once bytes arrive again. No sockets or timers: the caller waits the pause and tries again.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

class RetryBudget {
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic
    static constexpr qint64 kDefaultBudgetMs = 300'000;

    explicit RetryBudget(qint64 budgetMs = kDefaultBudgetMs, Clock clock = {});

    // The pauses in order; the last one repeats. Tests shorten them.
    std::vector<qint64> pausesMs{1'000, 2'000, 4'000, 8'000, 15'000};

    qint64 budgetMs() const { return budgetMs_; }
    void setBudgetMs(qint64 budgetMs) { budgetMs_ = budgetMs; }

    // A new run: the budget counts from now and the pauses start over.
    void restart();
    // Bytes arrived: the budget counts from now and the next pause is the first one again.
    void progressed();
    // A step failed: the pause before its next try, or nothing when that try would begin
    // only after the budget is spent. Each pause given moves on to the next one.
    std::optional<qint64> nextPause();
    // What is left of the budget now (0 once it is spent).
    qint64 leftMs() const;

private:
    qint64 budgetMs_;
    Clock clock_;
    qint64 lastProgressAt_ = 0;
    std::size_t nextPause_ = 0;
};

// The steps a run retries, for the log.
enum class RetryStep { Connect, Listing, Update, Signature };

// "The signature transfer was cut; trying again in 4 s (try 2, budget 3 min 40 s left)...".
// `received` and `expected` describe the update's transfer (an update whose bytes broke off
// says how many arrived: "Connection lost after N of M bytes; resuming in 4 s (...)...").
QString retryLine(RetryStep step, qint64 pauseMs, int attempt, qint64 budgetLeftMs,
                  qint64 received = 0, qint64 expected = 0);
// The line when the budget is spent: which step gave up and after how long without a byte.
QString budgetSpentLine(RetryStep step, qint64 budgetMs, qint64 received = 0, qint64 expected = 0);
