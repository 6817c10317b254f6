#pragma once

// Values that would otherwise be built in. Each has a default and can be set in settings
// files (INI, see README.md) and by environment variables. Files are read in this order,
// a later one overriding an earlier one:
//   the system's: <dir>/marblewing/update.conf for each directory of $XDG_CONFIG_DIRS
//                 (default /etc/xdg), the last-listed directory first;
//   the user's:   $XDG_CONFIG_HOME/marblewing/update.conf (default ~/.config);
// and the environment variables override them all.
//
//   key           variable              value
//   site          MWUPD_SITE_HOST       host or host:port of the default site entry
//   password      MWUPD_FTP_PASSWORD    the password sent with the anonymous login
//   trusted_keys  MWUPD_TRUSTED_KEY     minisign public keys (base64 lines of .pub files),
//                                       separated by commas or spaces
//   ftp_mode      MWUPD_FTP_MODE        passive (default) or active

#include <QString>
#include <QStringList>

namespace Settings {

// The settings as the files and variables give them, with every problem found in them.
struct Values {
    QString siteHost;
    QString password;
    QStringList trustedKeys; // empty: nothing is trusted
    bool passiveFtpMode = true;
    // One line per malformed value or unreadable file, naming the file or the variable
    // and the key. A dialog fetches nothing while there is one.
    QStringList problems;
};

// The settings files, lowest precedence first, whether they exist or not: the XDG ones.
QStringList standardFiles();

// Reads and checks the files, then the environment variables. A value that has a problem
// leaves the earlier one in place.
Values read(const QStringList &files);

// The settings of this process, read anew on each call.
Values current();

// Problems in the current settings; empty when every value is sound.
QStringList problems();

// The host (optionally host:port) of the default update site.
QString defaultSiteHost();
// The default site entry: the host followed by "/pub/marblewing".
QString defaultSiteEntry();
// The password sent with the anonymous login.
QString anonymousPassword();
// The minisign public keys an update may be signed with; empty by default.
QStringList trustedUpdateKeys();
// True for passive FTP data connections (the default), false for active ones.
bool passiveFtpMode();

} // namespace Settings
