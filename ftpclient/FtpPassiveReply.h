#pragma once

// The data port a server names in its answer to EPSV (229, RFC 2428) or PASV (227, RFC 959).

#include <QByteArray>
#include <QHostAddress>

#include <optional>

struct [[nodiscard]] FtpPassiveTarget {
    QHostAddress address; // what the server claims; the client connects to the control peer
    quint16 port = 0;
};

// "229 Entering Extended Passive Mode (|||6446|)": the first character inside the
// parentheses is the delimiter, the address fields are empty and the port follows.
// Nothing when the text holds no such group or the port is not 1 to 65535.
std::optional<quint16> extendedPassivePort(const QByteArray &text);

// "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": the first run of six comma-separated
// numbers of 0 to 255, with or without parentheses; port = p1 * 256 + p2. Nothing when the
// text holds no such run or the port is 0.
std::optional<FtpPassiveTarget> passiveTarget(const QByteArray &text);
