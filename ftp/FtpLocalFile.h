#pragma once

// The local file a transfer writes into: created fresh (truncated when it exists), never
// through a symbolic link standing at that name, and only as a regular file. Data is
// written straight through as it arrives.

#include "common/SysResult.h"

#include <QString>

class FtpLocalFile {
public:
    FtpLocalFile() = default;
    ~FtpLocalFile() { discard(); }
    FtpLocalFile(const FtpLocalFile &) = delete;
    FtpLocalFile &operator=(const FtpLocalFile &) = delete;

    // Opens the file for writing.
    SysResult create(const QString &path);
    // Writes all bytes.
    SysResult write(const char *data, qsizetype size);
    // Closes the file; fails when the last writes failed to land.
    SysResult close();
    // Closes the file of a transfer that has failed or been given up, whose content no
    // longer counts: a failure to close adds nothing to what is already told.
    void discard() { (void)close(); }

private:
    int fd_ = -1;
    QString path_;
};
