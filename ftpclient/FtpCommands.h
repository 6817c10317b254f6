#pragma once

// The text of the commands the client sends, and what the trace shows of them.

#include <QHostAddress>
#include <QString>

// True when text holds CR, LF or NUL, which would end the command early and let the rest
// run as a command of its own.
bool hasLineBreakOrNul(const QString &text);

// PORT h1,h2,h3,h4,p1,p2 for an IPv4 address, EPRT |2|address|port| for IPv6 (RFC 2428).
QString dataPortCommand(const QHostAddress &address, quint16 port);

// The trace line of a command sent: "> " and the command, the password masked.
QString commandTraceLine(const QString &command);
