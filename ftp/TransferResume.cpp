#include "ftp/TransferResume.h"

#include "ftpclient/TFtpClient.h"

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
