#pragma once

// The one grammar of where a server is: the host with an optional port, and the site entry
// that puts a directory after it. The settings' site, the FTP client's endpoint and the
// site entries of the dialogs are all read by these routines.
//
//   site-entry = *"/" host-port [ "/" directory ]   (the directory keeps its leading '/')
//   host-port  = host [ ":" port ]
//   host       = name | ipv4 | "[" ipv6 "]"
//   name       = label *("." label) ["."]   at most 253 characters without the final dot;
//                a label is 1 to 63 ASCII letters, digits and '-', neither beginning nor
//                ending with '-'; the last label is not all digits (that is an ipv4 try)
//   ipv4       = four decimal numbers 0 to 255 joined by '.', without leading zeros
//   ipv6       = an IPv6 address in its text form (RFC 4291), no zone
//   port       = 1 to 5 decimal digits, a number from 1 to 65535
//
// The FTP client's HostName property also takes a bare ipv6 address, which no port follows.

#include <QString>
#include <QStringView>

#include <optional>

enum class HostPortFault {
    None,
    Host, // no host, or one that is neither a name nor an address
    Port, // a colon after the host without a port number from 1 to 65535 after it
};

struct [[nodiscard]] HostPort {
    QString host;     // the name or address, without brackets; empty on a fault
    quint16 port = 0; // 0: none given
    QString portText; // the text after the colon, as given (for messages)
    HostPortFault fault = HostPortFault::None;

    bool ok() const { return fault == HostPortFault::None; }
};

// host-port, the whole text (nothing may stand around it, not even blanks).
HostPort parseHostPort(QStringView text);

// The FTP client's HostName: host-port or a bare ipv6 address.
HostPort parseHostName(QStringView text);

// port: nothing unless the text is 1 to 5 digits naming a number from 1 to 65535.
[[nodiscard]] std::optional<quint16> parsePortNumber(QStringView text);

// A site entry split after its host-port: the host-port's text (what follows the leading
// slashes, up to the next '/') and the directory after it (at most 255 characters, empty
// when none). The host-port is not checked here: the FTP client refuses a bad one when a
// request starts.
struct [[nodiscard]] SiteEntryParts {
    QString host;
    QString directory;
};
SiteEntryParts splitSiteEntry(const QString &entry);
