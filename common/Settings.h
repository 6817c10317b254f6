#pragma once

// Values that would otherwise be built in. Each has a default and can be overridden by an
// environment variable (see README.md).

#include <QString>

namespace Settings {

// MWUPD_SITE_HOST: the host (optionally host:port) of the default update site.
QString defaultSiteHost();
// The default site entry: the host followed by "/pub/marblewing".
QString defaultSiteEntry();
// MWUPD_FTP_PASSWORD: the password sent with the anonymous login.
QString anonymousPassword();
// MWUPD_TRUSTED_KEY: the minisign public key that updates must be signed with (the
// base64 line of a minisign .pub file). Empty by default: nothing is trusted until set.
QString trustedUpdateKey();
// MWUPD_FTP_MODE: "passive" (the default) or "active", the FTP data connection's mode.
bool passiveFtpMode();

} // namespace Settings
