#pragma once

// Which failures of a step a new connection may get past. No sockets or timers: the road
// and the session carry the decisions out, within their retry budget (RetryBudget.h).

#include <QtGlobal>

// A timeout, a socket or data-connection error (reset, closed, refused, unreachable), or the
// server's 421, 425 or 426: the link or the server's connection broke, and a new one may work.
bool isResumableFailure(quint16 error);
