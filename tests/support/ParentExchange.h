#pragma once

// What another user who may write a directory's parent can do between the check of an
// update and its start: exchange the whole directory with a tree of their own, in one
// rename (RENAME_EXCHANGE), where the same name holds their script.

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <fcntl.h>

class ParentExchange {
public:
    // A tree beside `parent` (parent + ".theirs") whose updates/<name> writes `marker`.
    ParentExchange(const QString &parent, const QString &name, const QString &marker)
        : parent_(parent)
        , theirs_(parent + QStringLiteral(".theirs")) {
        QDir().mkpath(theirs_ + QStringLiteral("/updates"));
        QFile script(theirs_ + QStringLiteral("/updates/") + name);
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\necho ran > '" + QFile::encodeName(marker) + "'\n");
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }
    // Puts the trees back where they were.
    ~ParentExchange() {
        if (exchanged_)
            exchange();
    }
    ParentExchange(const ParentExchange &) = delete;
    ParentExchange &operator=(const ParentExchange &) = delete;

    // The exchange; true when it was made.
    bool exchange() {
        const bool done = ::renameat2(AT_FDCWD, QFile::encodeName(parent_).constData(), AT_FDCWD,
                                      QFile::encodeName(theirs_).constData(), RENAME_EXCHANGE) == 0;
        if (done)
            exchanged_ = !exchanged_;
        return done;
    }
    bool exchanged() const { return exchanged_; }

private:
    QString parent_;
    QString theirs_;
    bool exchanged_ = false;
};
