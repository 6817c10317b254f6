/*
 * Turns a host text and a separate port text into a checked endpoint, raising MwError when either
 * part in use is malformed.
 */
#include "ftpclient/FtpEndpoint.h"

#include "common/core/HostPort.h"
#include "common/core/MwError.h"

#include <QCoreApplication>

namespace {

MwError invalidPort(const QString &text) {
    return MwError(QCoreApplication::translate("FtpEndpoint", "Invalid FTP port: %1").arg(text));
}

quint16 parsePort(const QString &text) {
    if (text.compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
        return 21;
    const std::optional<quint16> port = parsePortNumber(text);
    if (!port)
        throw invalidPort(text);
    return *port;
}

} // namespace

FtpEndpoint parseFtpEndpoint(const QString &hostName, const QString &port) {
    const HostPort parsed = parseHostName(hostName.trimmed());
    switch (parsed.fault) {
    case HostPortFault::Host:
        throw MwError(QCoreApplication::translate("FtpEndpoint", "DNS lookup: invalid host name."));
    case HostPortFault::Port:
        throw invalidPort(parsed.portText);
    case HostPortFault::None:
        break;
    }
    FtpEndpoint endpoint;
    endpoint.host = parsed.host;
    // A port of 0 from parseHostName counts as none given. When HostName carries 2121, the Port
    // text is not parsed at all, so even a malformed one raises nothing.
    endpoint.port = parsed.port != 0 ? parsed.port : parsePort(port.trimmed());
    return endpoint;
}
