// The reply assembler fed the input in chunks, as a control connection delivers it. The
// first byte picks the line-end option and the chunk size; whatever the bytes, every reply
// handed out is well formed and no read leaves more than the assembler's bound held.

#include "ftpclient/FtpReplyAssembler.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const bool acceptLF = (data[0] & 1) != 0;
    const qsizetype chunk = 1 + (data[0] >> 1) * 97; // 1 .. 12320 bytes per read
    const QByteArray bytes = inputBytes(data + 1, size - 1);

    FtpReplyAssembler assembler(acceptLF);
    for (qsizetype at = 0; at < bytes.size() && !assembler.failed(); at += chunk) {
        assembler.feed(bytes.mid(at, chunk));
        qsizetype held = 0;
        while (const std::optional<FtpReply> reply = assembler.takeReply()) {
            ++held;
            FUZZ_CHECK(reply->code >= 100 && reply->code <= 599);
            FUZZ_CHECK(!reply->lines.isEmpty());
            FUZZ_CHECK(reply->lines.size() <= FtpReplyAssembler::kMaxReplyLines);
            FUZZ_CHECK(reply->lines.first().left(3).toInt() == reply->code);
            for (const QByteArray &line : reply->lines) {
                FUZZ_CHECK(line.size() <= FtpReplyAssembler::kMaxLineLength);
                FUZZ_CHECK(!line.contains('\n'));
            }
        }
        FUZZ_CHECK(held <= FtpReplyAssembler::kMaxHeldReplies);
    }
    return 0;
}
