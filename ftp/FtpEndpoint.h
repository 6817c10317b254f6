#pragma once

// Where the control connection goes: the host part of HostName ("host", "host:port",
// "[v6address]:port" or a bare IPv6 address) and the port, from HostName or else from
// Port ("ftp" means 21).

#include <QString>

struct FtpEndpoint {
    QString host;
    quint16 port = 21;
};

// Raises MwError("DNS lookup: invalid host name.") when no host is left, and MwError for a
// port that is not a number from 1 to 65535.
FtpEndpoint parseFtpEndpoint(const QString &hostName, const QString &port);
