#pragma once

// The settings' site: where the default site entry points. It is written as the site list
// shows an entry, host[:port][/directory], or as an ftp:// URL of the same; a directory
// given replaces the default one. A value that is refused is told with the part that is
// wrong: the scheme, the port, the host's characters, the brackets of an IPv6 address.

#include <QString>

struct [[nodiscard]] SiteSetting {
    QString hostPort;  // host[:port], checked (common/core/HostPort.h)
    QString directory; // with its leading '/'; empty when the value gives none
    QString problem;   // empty when the value is sound; else why it is not, without a source

    bool ok() const { return problem.isEmpty(); }
};

SiteSetting parseSiteSetting(const QString &text);
