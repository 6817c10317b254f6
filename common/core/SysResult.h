#pragma once

// The outcome of a file or system operation: success, or the failure's errno and its text,
// both captured where the call failed (errno is overwritten by the next call, so it is
// never read later). The text names the operation and the file, ready to be shown.

#include <QString>

#include <utility>

class [[nodiscard]] SysResult {
public:
    SysResult() = default; // success
    static SysResult failure(const QString &text, int code = 0) { return {text, code}; }
    // "<what> <path>: <the system's text for errno>", with errno as read right now.
    static SysResult fromErrno(const QString &what, const QString &path);
    static SysResult fromErrno(const QString &what, const QString &path, int code);

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // The errno of the failure; 0 on success or for a failure the system did not report.
    int errorCode() const { return code_; }
    const QString &errorText() const { return text_; }
    // The system's own text for errorCode() ("No such file or directory"), for a caller
    // that words the message itself; empty when there is no code.
    QString reason() const;

private:
    SysResult(QString text, int code)
        : failed_(true)
        , code_(code)
        , text_(std::move(text)) {}

    bool failed_ = false;
    int code_ = 0;
    QString text_;
};

// A value, or the failure that kept it from being produced.
template <class T> class [[nodiscard]] SysValue {
public:
    SysValue(T value)
        : value_(std::move(value)) {}
    SysValue(SysResult failure)
        : result_(std::move(failure)) {}

    bool ok() const { return result_.ok(); }
    explicit operator bool() const { return ok(); }
    const SysResult &result() const { return result_; }
    const QString &errorText() const { return result_.errorText(); }
    const T &value() const { return value_; }
    const T &operator*() const { return value_; }
    const T *operator->() const { return &value_; }

private:
    T value_{};
    SysResult result_;
};
