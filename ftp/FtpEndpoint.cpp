/*
 * Splits a host entry into host and port and checks the port. A port inside the host entry
 * replaces the separate one, which is then not examined.
 */
#include "ftp/FtpEndpoint.h"

#include "common/MwError.h"

namespace {

quint16 parsePort(const QString &text) {
    if (text.compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0)
        return 21;
    bool ok = false;
    const uint value = text.toUInt(&ok);
    // The range is checked before the cast, which would turn 65536 into 0.
    if (!ok || value == 0 || value > 65535)
        throw MwError(QStringLiteral("Invalid FTP port: %1").arg(text));
    return static_cast<quint16>(value);
}

} // namespace

FtpEndpoint parseFtpEndpoint(const QString &hostName, const QString &port) {
    FtpEndpoint endpoint;
    QString host = hostName.trimmed();
    QString portText = port.trimmed();
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw MwError(QStringLiteral("DNS lookup: invalid host name."));
        const QString rest = host.mid(close + 1);
        if (rest.startsWith(QLatin1Char(':')))
            portText = rest.mid(1);
        else if (!rest.isEmpty())
            throw MwError(QStringLiteral("DNS lookup: invalid host name."));
        // With "[v6address]:2121", close is 10 and the nine characters between the brackets
        // remain.
        host = host.mid(1, close - 1);
    } else if (host.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means host:port; a bare IPv6 address has at least two and is kept
        // whole. "host:" gives an empty port text, which parsePort() refuses.
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        portText = host.mid(colon + 1);
        host.truncate(colon);
    }
    if (host.isEmpty())
        throw MwError(QStringLiteral("DNS lookup: invalid host name."));
    endpoint.host = host;
    endpoint.port = parsePort(portText);
    return endpoint;
}
