#pragma once

// How one leg of an update session ended: the listing, or the update's road (download,
// signature, check). The road gives it and the session hands the same value on, so a form
// reads one type from every path (done, refused, failed, cancelled).

#include "common/core/VerifiedUpdate.h"
#include "ftpclient/TFtpClient.h"

#include <QString>
#include <QStringList>

struct [[nodiscard]] LegOutcome {
    enum class Kind {
        Listed,    // the listing arrived: the session's takeListing() gives its rows
        Verified,  // the update arrived and passed the check: verified names it
        Refused,   // the update arrived but must not be started; it was deleted
        Failed,    // the request ended with an error
        Cancelled, // cancelled by the user
    };
    // The leg: ftpDirectoryAsync the listing, ftpReceiveAsync the update.
    TFtpRequest request = ftpNone;
    Kind kind = Kind::Failed;
    QString reason;    // Refused: why; Failed: the client's error text
    quint16 error = 0; // Failed: the client's error code
    // For the log, in order: the error line ("Error = <code> (<text>)"), the files deleted,
    // the reason for a refusal.
    QStringList lines;
    VerifiedUpdate verified; // Verified: the file to start
};
