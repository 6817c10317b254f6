#pragma once

// A verified update and the one routine both deliverables start it with. The road that
// verified it records where it lies (the checked updates directory, held open, and the
// file's name) and the identity of the file it hashed; the start opens that name again
// through the held directory without following links, compares the identity and starts
// that open descriptor (startOpenFile) only when it is the file that was verified.

#include "common/core/PrivateFiles.h"
#include "common/core/ProcessHandle.h"
#include "common/core/SysResult.h"

#include <QString>

struct VerifiedUpdate {
    CheckedDirectory directory;
    QString name;
    FileIdentity identity;

    bool isValid() const { return directory.isOpen() && identity.isValid() && !name.isEmpty(); }
    // Valid, and something other than a directory stands at the name in the held directory
    // (looked up through its descriptor, never by the path).
    bool isPresent() const;
    // The file's path, for the log and as the started program's name.
    QString path() const { return directory.path() + u'/' + name; }
};

struct [[nodiscard]] UpdateStart {
    ProcessHandle process; // valid when the update was started
    SysResult result;      // why not: the text for the user, with the errno where it failed
    bool started() const { return process.isValid(); }
};

// Starts the verified update, without a shell and with no arguments, in the caller's working
// directory, with the caller's environment less the MWUPD_* variables. Nothing starts when
// the directory is no longer private, when the name no longer holds
// the file that was verified (replaced, changed, a symbolic link, gone), or when the start
// itself fails; the result then says why.
[[nodiscard]] UpdateStart startVerifiedUpdate(const VerifiedUpdate &update);
