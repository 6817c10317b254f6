#pragma once

// An update site: a real FTP site whose update directory (there from the start) holds files
// signed the way a publisher signs them, with the trusted key and the default site set for
// the code under test while the object lives. Updates land in the real updates directory, so
// each test names its own files and the site removes them from there when it ends.

#include "tests/support/FtpSite.h"
#include "tests/support/SigningKey.h"

#include <QStringList>

class SignedSite {
public:
    // How an update is published.
    enum class Signature { Good, None, Tampered, Foreign, OtherName };

    static inline const QString kDirectory = QStringLiteral("/pub/marblewing");

    // siteArguments go to the FtpSite (explicit TLS: FtpSite.h).
    explicit SignedSite(const QStringList &siteArguments = {});
    ~SignedSite();

    bool isReady() const { return site_.isRunning() && key_.isValid() && foreign_.isValid(); }
    FtpSite &site() { return site_; }
    // The site entry of the update directory, as the default entry names it.
    QString entry() const { return site_.siteEntry(kDirectory); }

    // Publishes a file in the update directory; returns its path on the site.
    QString publish(const QString &name, const QByteArray &content,
                    Signature signature = Signature::Good);
    // A shell script that writes `marker` when it runs.
    static QByteArray markerScript(const QString &marker);

    // Where the code under test puts a downloaded update.
    static QString localPath(const QString &name);

private:
    FtpSite site_;
    SigningKey key_;
    SigningKey foreign_;
    QStringList published_;
};
