#pragma once

// The local file a transfer writes into: created fresh (truncated when it exists), or, for
// a resumed download, the file already there continued at an offset; never through a
// symbolic link standing at that name, and only as a regular file; or a descriptor the
// caller opened and keeps (written, never closed here; cut to the offset when resumed); or
// no file at all, for a transfer whose bytes are only passed on. Data is written straight
// through as it arrives.

#include "common/core/SysResult.h"

#include <QString>

class FtpLocalFile {
public:
    FtpLocalFile() = default;
    ~FtpLocalFile() { abandon(); }
    FtpLocalFile(const FtpLocalFile &) = delete;
    FtpLocalFile &operator=(const FtpLocalFile &) = delete;

    // Opens the file for writing.
    SysResult create(const QString &path);
    // Writes into the caller's open descriptor, which stays open after close(); at offset
    // > 0 the descriptor is cut to offset and written from there on (a resumed download).
    SysResult attach(int fd, const QString &name, qint64 offset = 0);
    // Keeps nothing: writes succeed and store no byte.
    void discard();
    // Opens the existing file for writing at offset: it must hold at least offset bytes,
    // and is cut to exactly offset (nothing is created).
    SysResult continueAt(const QString &path, qint64 offset);
    // Writes all bytes.
    SysResult write(const char *data, qsizetype size);
    // Closes the file; fails when the last writes failed to land.
    SysResult close();
    // Closes the file of a transfer that has failed or been given up, or before another
    // file is opened: a failure to close adds nothing to what is already told.
    void abandon() { (void)close(); }

private:
    SysResult cutTo(int fd, qint64 offset) const;

    int fd_ = -1;
    bool owned_ = false;
    bool discarding_ = false;
    QString path_;
};
