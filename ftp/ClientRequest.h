#pragma once

// One request of the FTP client as a value: where it goes and what it does with the bytes.
// The session fills in the site, the listing or the road the rest; applyRequest is the one
// place that writes these properties into the client before a request starts.

#include <QString>
#include <QtGlobal>

class TFtpClient;

struct ClientRequest {
    QString host;          // host, host:port or [v6address]:port
    QString directory;     // empty: no CWD
    QString file;          // the RETR argument; empty for a listing
    QString localFile;     // where the bytes go by name (the listing file, the update's path)
    int descriptor = -1;   // >= 0: the open file the bytes go into instead of localFile
    qint64 byteLimit = -1; // >= 0: the most bytes taken
    qint64 restartAt = 0;  // > 0: a resumed download continues there

    // The host and directory of a site entry ("host[:port]/dir"); nothing else set.
    static ClientRequest toSite(const QString &siteEntry);
};

// Sets the client's request properties (HostName, HostDirName, HostFileName, LocalFileName,
// LocalFileHandle, ByteLimit, RestartAt) from the request, all of them.
void applyRequest(TFtpClient &client, const ClientRequest &request);
