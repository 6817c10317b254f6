#pragma once

// Where the control connection goes: the host of HostName (host-port or a bare IPv6 address,
// by the grammar of common/core/HostPort.h) and the port, from HostName or else from Port
// ("ftp" means 21).

#include <QString>

struct FtpEndpoint {
    QString host;
    quint16 port = 21;
};

// Raises MwError("DNS lookup: invalid host name.") when HostName names no host or one that
// is neither a host name nor an address, and MwError for a port that is not a number from 1
// to 65535.
FtpEndpoint parseFtpEndpoint(const QString &hostName, const QString &port);
