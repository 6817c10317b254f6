#pragma once

// The local file a transfer writes into: created fresh (truncated when it exists), never
// through a symbolic link standing at that name, and only as a regular file. Data is
// written straight through as it arrives.

#include <QString>

class FtpLocalFile {
public:
    FtpLocalFile() = default;
    ~FtpLocalFile() { close(); }
    FtpLocalFile(const FtpLocalFile &) = delete;
    FtpLocalFile &operator=(const FtpLocalFile &) = delete;

    // Opens the file for writing; false with errorText() set when that fails.
    bool create(const QString &path);
    // Writes all bytes; false with errorText() set when that fails.
    bool write(const char *data, qsizetype size);
    // Closes the file; false with errorText() set when the last writes failed to land.
    bool close();
    const QString &errorText() const { return error_; }

private:
    void setError(const QString &what);

    int fd_ = -1;
    QString path_;
    QString error_;
};
