#pragma once

// The local file a transfer writes into: created fresh (truncated when it exists), or, for
// a resumed download, the file already there continued at an offset; never through a
// symbolic link standing at that name, and only as a regular file. Data is written straight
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
    // Opens the existing file for writing at offset: it must hold at least offset bytes,
    // and is cut to exactly offset (nothing is created).
    SysResult continueAt(const QString &path, qint64 offset);
    // Writes all bytes.
    SysResult write(const char *data, qsizetype size);
    // Closes the file; fails when the last writes failed to land.
    SysResult close();

private:
    int fd_ = -1;
    QString path_;
};
