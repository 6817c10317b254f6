#pragma once

// When and how an update's road resumes a transfer that broke off: which failures a new
// connection may get past, the pause before each new try, the bounds on tries and time,
// and the log's line. No sockets or timers: the road carries the decisions out.

#include <QString>
#include <QtGlobal>

struct ResumeLimits {
    int tries = 5;            // transfers of the update in all, the first one included
    qint64 totalMs = 120'000; // a new try starts only this long after the first loss
    int firstPauseMs = 1'000; // before the second try; doubled for each later one
};

// A timeout, a socket or data-connection error (reset, closed, unreachable), or the server's
// 421, 425 or 426: the link or the server's connection broke, and a new one may work.
bool isResumableFailure(quint16 error);
// The pause before try `attempt` (2 or more): 1, 2, 4, 8 s with the default limits.
int resumePauseMs(const ResumeLimits &limits, int attempt);
// Whether try `attempt` may start after its pause, `elapsedMs` after the first loss.
bool mayResume(const ResumeLimits &limits, int attempt, qint64 elapsedMs);
// "Connection lost after N of M bytes; resuming (try 2 of 5)..." (M unknown: "after N bytes").
QString resumeLine(qint64 received, qint64 expected, int attempt, int tries);
// The line when the bounds are reached: "Connection lost after N of M bytes; no more tries."
QString giveUpLine(qint64 received, qint64 expected);
