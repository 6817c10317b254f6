#pragma once

// The local file a transfer writes into: created fresh (truncated when it exists), never
// through a symbolic link standing at that name, and only as a regular file; or a
// descriptor the caller opened and keeps (written, never truncated or closed here); or no
// file at all, for a transfer whose bytes are only passed on. Data is written straight
// through as it arrives.

#include "common/SysResult.h"

#include <QString>

class FtpLocalFile {
public:
    FtpLocalFile() = default;
    ~FtpLocalFile() { close(); }
    FtpLocalFile(const FtpLocalFile &) = delete;
    FtpLocalFile &operator=(const FtpLocalFile &) = delete;

    // Opens the file for writing.
    SysResult create(const QString &path);
    // Writes into the caller's open descriptor, which stays open after close().
    void attach(int fd, const QString &name);
    // Keeps nothing: writes succeed and store no byte.
    void discard();
    // Writes all bytes.
    SysResult write(const char *data, qsizetype size);
    // Closes the file; fails when the last writes failed to land.
    SysResult close();

private:
    int fd_ = -1;
    bool owned_ = false;
    bool discarding_ = false;
    QString path_;
};
