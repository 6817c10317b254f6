/*
 * Cuts the received bytes into lines and groups the lines into replies. feed keeps an unfinished
 * line in pending_ and passes finished ones to addLine, which builds current_ and moves it to
 * replies_ when complete, for takeReply to fetch. A broken rule ends in fail; from then on feed
 * ignores its input, while replies already queued can still be taken. heldBytes_ limits what a
 * server can pile up between calls of takeReply.
 */
#include "ftpclient/FtpReplyAssembler.h"

#include "common/core/Text8.h"

#include <QCoreApplication>

namespace {

// A line for an error message: control characters shown as '?', long lines shortened.
QString printable(const QByteArray &line) {
    QByteArray shown = line.left(80);
    for (char &c : shown) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // masked as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return fromBytes8(shown) + (line.size() > 80 ? QStringLiteral("...") : QString());
}

// The line must have passed startsWithCode, which ensures three digits are there.
int codeOf(const QByteArray &line) {
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

} // namespace

// The first digit of 1 to 5 keeps codes within 100 to 599, so a real code is never 0, the mark for
// no reply in progress.
bool FtpReplyAssembler::startsWithCode(const QByteArray &line) {
    if (line.size() < 3 || line[0] < '1' || line[0] > '5')
        return false;
    return line[1] >= '0' && line[1] <= '9' && line[2] >= '0' && line[2] <= '9';
}

void FtpReplyAssembler::feed(const QByteArray &bytes) {
    if (!error_.isEmpty())
        return;
    pending_.append(bytes);
    qsizetype start = 0;
    while (error_.isEmpty()) {
        const qsizetype lf = pending_.indexOf('\n', start);
        if (lf < 0)
            break;
        qsizetype end = lf;
        // For 220 Hi with CR LF, lf is 7 and end becomes 6. The test against start keeps an empty
        // line from looking at the byte before it, which belongs to the previous line.
        if (end > start && pending_[end - 1] == '\r') {
            --end;
        } else if (!acceptLF_) {
            fail(QCoreApplication::translate("FtpReplyAssembler",
                                             "Reply line ends in LF without CR: %1")
                     .arg(printable(pending_.mid(start, end - start))));
            break;
        }
        if (end - start > kMaxLineLength) {
            fail(
                QCoreApplication::translate("FtpReplyAssembler", "Reply line longer than %1 bytes.")
                    .arg(kMaxLineLength));
            break;
        }
        addLine(pending_.mid(start, end - start));
        start = lf + 1;
    }
    // Finished lines are removed in one go instead of shifting the buffer for each. After an error
    // pending_ is already empty and this does nothing.
    pending_.remove(0, start);
    // The extra byte allows for a CR whose LF has not arrived yet: 4097 bytes may wait, 4098 may
    // not.
    if (error_.isEmpty() && pending_.size() > kMaxLineLength + 1)
        fail(QCoreApplication::translate("FtpReplyAssembler", "Reply line longer than %1 bytes.")
                 .arg(kMaxLineLength));
}

void FtpReplyAssembler::addLine(const QByteArray &line) {
    heldBytes_ += line.size();
    if (heldBytes_ > kMaxHeldBytes) {
        fail(QCoreApplication::translate("FtpReplyAssembler",
                                         "Replies of more than %1 bytes at once from the server.")
                 .arg(kMaxHeldBytes));
        return;
    }
    if (current_.code == 0) {
        // The first line of a reply: a valid code, then a space, a hyphen or nothing.
        if (!startsWithCode(line) || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
            fail(QCoreApplication::translate("FtpReplyAssembler",
                                             "Invalid reply from the server: %1")
                     .arg(printable(line)));
            return;
        }
        current_.code = codeOf(line);
        current_.lines.append(line);
        // A hyphen opens a block and waits for more lines; a space or a bare code completes the
        // reply at once.
        if (line.size() > 3 && line[3] == '-')
            return;
    } else {
        current_.lines.append(line);
        if (current_.lines.size() > kMaxReplyLines) {
            fail(QCoreApplication::translate("FtpReplyAssembler", "Reply longer than %1 lines.")
                     .arg(kMaxReplyLines));
            return;
        }
        // Inside a block opened by 226-, lines such as 250 ok, 226-more or a bare 226 are plain
        // text; only 226 followed by a space ends it. The checks come first because codeOf needs
        // three digits.
        const bool last = line.size() > 3 && line[3] == ' ' && startsWithCode(line) &&
                          codeOf(line) == current_.code;
        if (!last)
            return;
    }
    if (replies_.size() >= kMaxHeldReplies) {
        fail(QCoreApplication::translate("FtpReplyAssembler",
                                         "More than %1 replies at once from the server.")
                 .arg(kMaxHeldReplies));
        return;
    }
    replies_.append(std::move(current_));
    // Sets the code back to 0, so the next line is read as the start of a new reply.
    current_ = FtpReply{};
}

std::optional<FtpReply> FtpReplyAssembler::takeReply() {
    if (replies_.isEmpty())
        return std::nullopt;
    FtpReply reply = replies_.takeFirst();
    // Gives the bytes back, so the limit applies only to replies not yet taken.
    for (const QByteArray &line : reply.lines)
        heldBytes_ -= line.size();
    return reply;
}

void FtpReplyAssembler::fail(const QString &message) {
    error_ = message;
    pending_.clear();
    // Only the unfinished reply is dropped and uncounted; the queued ones stay counted until they
    // are taken.
    for (const QByteArray &line : current_.lines)
        heldBytes_ -= line.size();
    current_ = FtpReply{};
}
