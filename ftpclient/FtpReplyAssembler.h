#pragma once

// Assembles FTP replies (RFC 959) from the control connection's bytes, which arrive in
// arbitrary chunks. A reply is one line "NNN text", or a block that starts with "NNN-text"
// and ends at the first later line that starts with the same code and a space. Anything
// that breaks these rules is a protocol error: the assembler then stops for good.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct FtpReply {
    int code = 0;
    QList<QByteArray> lines; // without their line ends
};

class FtpReplyAssembler {
public:
    static constexpr qsizetype kMaxLineLength = 4096;
    static constexpr qsizetype kMaxReplyLines = 1000;
    // What the assembler holds at most until replies are taken: complete replies, and the
    // bytes of their lines together with those of the reply being assembled. More is a
    // protocol error (a server does not answer one command with a flood).
    static constexpr qsizetype kMaxHeldReplies = 64;
    static constexpr qsizetype kMaxHeldBytes = 1024 * 1024;

    explicit FtpReplyAssembler(bool acceptLF = true)
        : acceptLF_(acceptLF) {}

    // Adds received bytes; complete replies become available through takeReply.
    void feed(const QByteArray &bytes);
    // The next complete reply, if any. Nothing once an error has been found.
    std::optional<FtpReply> takeReply();
    bool hasReply() const { return !replies_.isEmpty(); }
    // A protocol error seen in the bytes fed so far (empty while there is none). An error
    // ends the stream: replies complete before it are still delivered first.
    const QString &error() const { return error_; }
    bool failed() const { return !error_.isEmpty() && replies_.isEmpty(); }
    // True while part of a reply has arrived but not its end.
    bool insideReply() const { return !pending_.isEmpty() || current_.code != 0; }

private:
    void addLine(const QByteArray &line);
    void fail(const QString &message);
    static bool startsWithCode(const QByteArray &line);

    bool acceptLF_;
    QByteArray pending_; // bytes of an unfinished line
    FtpReply current_;   // the reply being assembled (code 0: none)
    QList<FtpReply> replies_;
    qsizetype heldBytes_ = 0; // line bytes of replies_ and current_
    QString error_;
};
