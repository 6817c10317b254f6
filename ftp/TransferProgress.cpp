/*
 * Stateless arithmetic and text for showing transfer progress.
 */
#include "ftp/TransferProgress.h"

#include <algorithm>

QString countOfExpectedText(qint64 count, double expected) {
    // Fifteen digits keep whole sizes below 10^15 out of exponent form.
    return QString::number(count) + QStringLiteral(" of ") + QString::number(expected, 'g', 15);
}

int percentOfExpected(qint64 count, double expected) {
    const double percent = static_cast<double>(count) / expected * 100.0;
    return static_cast<int>(std::min(percent, 100.0));
}
