#pragma once

// A verified update and the one routine both deliverables start it with. The road that
// verified it records where it lies (the checked updates directory, held open, and the
// file's name) and the identity of the file it hashed; the start opens that name again
// without following links, compares the identity and starts the file only when it is the
// one that was verified.

#include "common/core/PrivateFiles.h"
#include "common/core/ProcessHandle.h"
#include "common/core/SysResult.h"

#include <QString>

struct VerifiedUpdate {
    CheckedDirectory directory;
    QString name;
    FileIdentity identity;

    bool isValid() const { return directory.isOpen() && identity.isValid() && !name.isEmpty(); }
    // The file's path, for the log and for the start.
    QString path() const { return directory.path() + u'/' + name; }
};

struct [[nodiscard]] UpdateStart {
    ProcessHandle process; // valid when the update was started
    SysResult result;      // why not: the text for the user, with the errno where it failed
    bool started() const { return process.isValid(); }
};

// Starts the verified update, without a shell and with no arguments. Nothing starts when the
// directory is no longer private or no longer at its path, when the name no longer holds
// the file that was verified (replaced, changed, a symbolic link, gone), or when the start
// itself fails; the result then says why.
[[nodiscard]] UpdateStart startVerifiedUpdate(const VerifiedUpdate &update);
