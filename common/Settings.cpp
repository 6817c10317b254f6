#include "Settings.h"

#include <QtGlobal>

namespace Settings {
namespace {

QString valueOf(const char *variable, const QString &fallback) {
    const QByteArray value = qgetenv(variable);
    return value.isEmpty() ? fallback : QString::fromLatin1(value).trimmed();
}

} // namespace

QString defaultSiteHost() {
    return valueOf("MWUPD_SITE_HOST", QStringLiteral("ftp.marblewing.net"));
}

QString defaultSiteEntry() {
    return defaultSiteHost() + QStringLiteral("/pub/marblewing");
}

QString anonymousPassword() {
    return valueOf("MWUPD_FTP_PASSWORD", QStringLiteral("updates@mwhost.org"));
}

QString trustedUpdateKey() {
    return valueOf("MWUPD_TRUSTED_KEY", QString());
}

bool passiveFtpMode() {
    return valueOf("MWUPD_FTP_MODE", QStringLiteral("passive"))
               .compare(QLatin1String("active"), Qt::CaseInsensitive) != 0;
}

} // namespace Settings
