#include "ftp/TransferResume.h"

#include "ftpclient/TFtpClient.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QString lostAfter(qint64 received, qint64 expected) {
    if (expected > 0)
        return QCoreApplication::translate("TransferResume", "Connection lost after %1 of %2 bytes")
            .arg(received)
            .arg(expected);
    return QCoreApplication::translate("TransferResume", "Connection lost after %1 bytes")
        .arg(received);
}

} // namespace

bool isResumableFailure(quint16 error) {
    switch (error) {
    case ftpErrSocket:
    case ftpErrTimeout:
    case ftpErrDataConnection:
    case 421: // the server is closing the session (an idle or a transfer timeout)
    case 425: // cannot open the data connection
    case 426: // the data connection broke off
        return true;
    default:
        return false;
    }
}

int resumePauseMs(const ResumeLimits &limits, int attempt) {
    const int doublings = std::clamp(attempt - 2, 0, 16);
    return static_cast<int>(
        std::min<qint64>(qint64(limits.firstPauseMs) << doublings, 60 * 60 * 1000));
}

bool mayResume(const ResumeLimits &limits, int attempt, qint64 elapsedMs) {
    return attempt <= limits.tries && elapsedMs + resumePauseMs(limits, attempt) < limits.totalMs;
}

QString resumeLine(qint64 received, qint64 expected, int attempt, int tries) {
    return QCoreApplication::translate("TransferResume", "%1; resuming (try %2 of %3)...")
        .arg(lostAfter(received, expected), QString::number(attempt), QString::number(tries));
}

QString giveUpLine(qint64 received, qint64 expected) {
    return QCoreApplication::translate("TransferResume", "%1; no more tries.")
        .arg(lostAfter(received, expected));
}
