#pragma once

// The user's settings file (under $XDG_CONFIG_HOME, which the test main points into a
// temporary directory) with the given text, for one test.

#include "common/utility/XdgRegistry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

class UserSettingsFile {
public:
    explicit UserSettingsFile(const QByteArray &text)
        : path_(userConfigRoot() + QStringLiteral("/marblewing/update.conf")) {
        QDir().mkpath(userConfigRoot() + QStringLiteral("/marblewing"));
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text);
    }
    ~UserSettingsFile() { QFile::remove(path_); }
    UserSettingsFile(const UserSettingsFile &) = delete;
    UserSettingsFile &operator=(const UserSettingsFile &) = delete;

    const QString &path() const { return path_; }

private:
    QString path_;
};
