/*
 * Puts files into a running FTP site's update directory with the signature state a test asks for.
 * The constructor sets the site and the key in the environment, so the object must exist before
 * the code under test reads them. The published names are kept for the destructor, which deletes
 * their downloaded copies.
 */
#include "tests/support/SignedSite.h"

#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"

#include <QDir>
#include <QFile>

SignedSite::SignedSite(const QStringList &siteArguments)
    : site_(siteArguments) {
    // mid(1) drops the leading slash: "pub/marblewing" is made below the site's root, while the
    // absolute path would ignore that root.
    QDir(site_.root()).mkpath(kDirectory.mid(1));
    qputenv("MWUPD_SITE_HOST", site_.hostName().toLatin1());
    qputenv("MWUPD_TRUSTED_KEY", key_.publicKey().toLatin1());
}

SignedSite::~SignedSite() {
    qunsetenv("MWUPD_SITE_HOST");
    qunsetenv("MWUPD_TRUSTED_KEY");
    for (const QString &name : published_) {
        // Tidying up after the test: what is not there any more needs no deleting.
        (void)LocalFiles::deleteFile(localPath(name));
        (void)LocalFiles::deleteFile(localPath(name) + QStringLiteral(".minisig"));
    }
}

QString SignedSite::publish(const QString &name, const QByteArray &content, Signature signature) {
    published_.append(name);
    const QString path = site_.addFile(kDirectory.mid(1) + u'/' + name, content);
    switch (signature) {
    case Signature::Good:
        key_.sign(path);
        break;
    case Signature::None:
        break;
    case Signature::Tampered:
        key_.sign(path);
        // Must follow sign(): the signature covers the content without the appended line.
        site_.addFile(kDirectory.mid(1) + u'/' + name, content + "# appended\n");
        break;
    case Signature::Foreign:
        foreign_.sign(path);
        break;
    case Signature::OtherName:
        // Right key and right content; only the trusted comment names a different file.
        key_.sign(path, QStringLiteral("timestamp:1\tfile:other.exe\thashed"));
        break;
    }
    return path;
}

QByteArray SignedSite::markerScript(const QString &marker) {
    return "#!/bin/sh\necho 'Sample update ran' > '" + QFile::encodeName(marker) + "'\n";
}

QString SignedSite::localPath(const QString &name) {
    return updateFilePath(name).value_or(QString());
}
