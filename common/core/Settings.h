#pragma once

// Values that would otherwise be built in. Each has a default and can be set in settings
// files and by environment variables. Files are read in this order, a later one overriding
// an earlier one:
//   the system's: <dir>/marblewing/update.conf for each directory of $XDG_CONFIG_DIRS
//                 (default /etc/xdg), the last-listed directory first;
//   the user's:   $XDG_CONFIG_HOME/marblewing/update.conf (default ~/.config);
// and the environment variables override them all. An empty value sets nothing.
//
//   key           variable              value
//   site          MWUPD_SITE_HOST       host[:port][/directory] of the default site entry, or
//                                       an ftp:// URL of the same (common/core/SiteSetting.h)
//   password      MWUPD_FTP_PASSWORD    the password sent with the anonymous login
//   trusted_keys  MWUPD_TRUSTED_KEY     minisign public keys (base64 lines of .pub files),
//                                       separated by commas or spaces
//   ftp_mode      MWUPD_FTP_MODE        passive (default) or active
//   ftp_tls       MWUPD_FTP_TLS         auto (default), require or off: the session's
//                                       encryption (common/core/TlsSettings.h)
//   tls_fingerprint MWUPD_TLS_FINGERPRINT  SHA-256 fingerprints of trusted server
//                                       certificates, comma-separated
//   tls_ca_file   MWUPD_TLS_CA_FILE     absolute path of a PEM file whose CAs replace the
//                                       system's for the server's certificate
//   max_update_size MWUPD_MAX_UPDATE_SIZE the largest update taken, in bytes (default
//                                       4 GiB): the bound of a download whose listing
//                                       gives no size, and the largest size a listing
//                                       may give
//   retry_for     MWUPD_RETRY_FOR       seconds a failed step of a run is tried again,
//                                       counted from the last byte that arrived (0 to
//                                       86400; default 300; 0: never)
//
// A settings file is read line by line (lines end at LF; a CR before it is dropped). Each
// line is one of:
//   a blank line (spaces and tabs only);
//   a comment: '#' or ';' as its first non-blank character;
//   the section header [General];
//   key = value, with one of the keys above. Blanks around the key and the value are
//   dropped. A value may be written in double quotes, where \" stands for a double quote
//   and \\ for a backslash; an unquoted value holds no double quote.
// Any other line, a control character in a line (a tab only between the parts), an unknown
// key or a value the key does not take is a problem that names the file and the line.
//
// A settings file is read only when it and every directory from the home directory (or
// from "/" for a file outside it) down to it belong to the user or root and nobody else
// may write them (TrustedFiles.h); otherwise it is a problem that names it, and nothing of
// it is used.
//
// The settings are read once, when a dialog opens, into a Snapshot that the dialog hands to
// whatever sets up an FTP client; nothing reads the files again during the run.

#include "common/core/TlsSettings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Settings {

inline constexpr qint64 kDefaultMaxUpdateSize = qint64(4) * 1024 * 1024 * 1024;

// The settings as the files and variables gave them when they were read, with every
// problem found in them.
struct [[nodiscard]] Snapshot {
    QString siteHost = QStringLiteral("ftp.marblewing.net");   // host-port (common/core/HostPort.h)
    QString siteDirectory = QStringLiteral("/pub/marblewing"); // with its leading '/'
    QString password = QStringLiteral("updates@mwhost.org");
    QStringList trustedKeys; // empty: nothing is trusted, which is a problem
    bool passiveFtpMode = true;
    FtpTlsMode ftpTls = FtpTlsMode::Auto;
    QList<QByteArray> tlsFingerprints; // SHA-256 digests of pinned certificates
    QString tlsCaFile;                 // empty: the system's CAs
    qint64 maxUpdateSize = kDefaultMaxUpdateSize;
    int retryForSeconds = 300;
    // One line per problem, naming the file and its line, or the variable, and the key.
    // A dialog fetches nothing while there is one.
    QStringList problems;
    // A trusted_keys value (from a file or the variable) was refused; its problem is listed.
    bool trustedKeysRefused = false;

    // The values that the files and variables set, by key: where each came from (the file
    // and its line, or the variable) and its text as given. A key not listed is built in.
    struct Given {
        QString origin;
        QString text;
    };
    QMap<QString, Given> given;

    bool usable() const { return problems.isEmpty(); }
    // The default site entry: the site's host-port followed by its directory.
    QString defaultSiteEntry() const;
};

// Every setting's key in the files and its environment variable, in the order of the table.
struct KeyName {
    QString key;
    QString variable;
};
QList<KeyName> keyNames();

// The settings files, lowest precedence first, whether they exist or not: the XDG ones, the
// user's last. The environment's paths are decoded as the file system encodes names.
QStringList standardFiles();

// Reads and checks the files (lowest precedence first; the last one is the user's, which a
// problem about a missing key names), then the environment variables. A value that has a
// problem leaves the earlier one in place. A file that does not exist sets nothing.
Snapshot read(const QStringList &files);

// read(standardFiles()): the settings of this run.
Snapshot load();

// Reads the text of the settings file at path (a name for messages only) over snapshot:
// sets the values of its sound lines and adds a problem for every other line.
void readFileText(const QString &path, const QByteArray &text, Snapshot &snapshot);

} // namespace Settings
