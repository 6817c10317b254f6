#pragma once

// The FTP client component's own error values.

#include <QtGlobal>

// Error values of OnRequestDone outside the range of FTP reply codes (100-599).
enum TFtpErrorCode : quint16 {
    ftpErrSocket = 10000,     // connection refused, reset, closed early, ... (text in ErrorMessage)
    ftpErrHostLookup = 10001, // the host name did not resolve
    ftpErrTimeout = 10002,    // no reply and no data for Timeout seconds
    ftpErrProtocol = 10003,   // a reply that breaks the protocol
    ftpErrLocalFile = 10004,  // the local file could not be created or written
    ftpErrDataConnection = 10005,  // the data connection could not be set up
    ftpErrListingTooLarge = 10006, // the listing passed kMaxListingBytes (FtpLimits.h)
    ftpErrTooMuchData = 10007,     // the server sent more than ByteLimit bytes
    ftpErrTls = 10008, // the session could not be encrypted as Tls asks, or its certificate
                       // is not trusted (text in ErrorMessage)
};
