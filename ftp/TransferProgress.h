#pragma once

// What the dialogs show of a transfer's progress: the count against the listing's size, and
// the share of it for a progress bar.

#include <QString>

// "<count> of <expected>", the size as the listing gave it.
QString countOfExpectedText(qint64 count, double expected);
// The count as a percentage of expected; a count above it gives 100 (a full bar).
int percentOfExpected(qint64 count, double expected);
