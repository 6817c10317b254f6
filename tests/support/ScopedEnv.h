#pragma once

// Sets (or, with a null value, unsets) an environment variable for one test and puts the
// old value back afterwards.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
        , old_(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ScopedEnv(const char *name, const QString &value)
        : ScopedEnv(name, value.toLatin1().constData()) {}
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};
