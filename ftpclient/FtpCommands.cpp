/*
 * Builds the command that names a data port, masks a password in the trace and screens text for
 * characters that would split a command; the functions keep no state.
 */
#include "ftpclient/FtpCommands.h"

bool hasLineBreakOrNul(const QString &text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            return true;
    }
    return false;
}

QString dataPortCommand(const QHostAddress &address, quint16 port) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        return QStringLiteral("PORT %1,%2,%3,%4,%5,%6")
            .arg(v4 >> 24)
            .arg((v4 >> 16) & 0xff)
            .arg((v4 >> 8) & 0xff)
            .arg(v4 & 0xff)
            .arg(port >> 8)
            .arg(port & 0xff);
    }
    // A scope id has a meaning on this machine only, so fe80::1%eth0 is sent as fe80::1.
    QHostAddress plain = address;
    plain.setScopeId(QString());
    return QStringLiteral("EPRT |2|%1|%2|").arg(plain.toString()).arg(port);
}

QString commandTraceLine(const QString &command) {
    if (command.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive))
        return QStringLiteral("> PASS ********");
    return QStringLiteral("> ") + command;
}
