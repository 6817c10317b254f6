/*
 * Builds failures from errno values, joining the operation, the path and the system's wording.
 */
#include "common/core/SysResult.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

SysResult SysResult::fromErrno(const QString &what, const QString &path) {
    // errno is read before the other overload builds text, which could change it.
    return fromErrno(what, path, errno);
}

SysResult SysResult::fromErrno(const QString &what, const QString &path, int code) {
    SysResult result(QString(), code);
    result.text_ = QStringLiteral("%1 %2: %3").arg(what, path, result.reason());
    return result;
}

QString SysResult::reason() const {
    if (code_ == 0)
        return {};
    char buffer[256];
    // The returned pointer counts, since GNU strerror_r may leave the buffer unused.
    const char *text = ::strerror_r(code_, buffer, sizeof buffer);
    return text && *text ? QString::fromLocal8Bit(text)
                         : QCoreApplication::translate("SysResult", "Unknown error %1").arg(code_);
}
