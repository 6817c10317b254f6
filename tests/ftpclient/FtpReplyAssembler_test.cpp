#include "ftpclient/FtpReplyAssembler.h"

#include <gtest/gtest.h>

namespace {

struct FloodCase {
    const char *name;
    QByteArray bytes;
    const char *error; // part of the error
    qsizetype repliesBefore;
};

class ReplyFloodTest : public ::testing::TestWithParam<FloodCase> {};

// One read that holds far more than a server sends for one command: the assembler keeps at
// most its bound, hands out the replies that came before the bound, then fails.
TEST_P(ReplyFloodTest, HoldsItsBoundThenFails) {
    FtpReplyAssembler assembler;
    assembler.feed(GetParam().bytes);
    EXPECT_TRUE(assembler.error().contains(QLatin1String(GetParam().error)))
        << assembler.error().toStdString();
    qsizetype replies = 0;
    while (assembler.takeReply())
        ++replies;
    EXPECT_EQ(replies, GetParam().repliesBefore);
    EXPECT_TRUE(assembler.failed());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReplyFloodTest,
    ::testing::Values(
        FloodCase{"ManyReplies", QByteArray("120 wait\r\n").repeated(32 * 1024 * 1024 / 10),
                  "replies at once", FtpReplyAssembler::kMaxHeldReplies},
        FloodCase{"ManyBytesInOneReply",
                  ("220-" + QByteArray(4000, 'a') + "\r\n").repeated(300) + "220 Ready.\r\n",
                  "bytes at once", 0},
        FloodCase{"ManyBytesInSomeReplies",
                  ("220 " + QByteArray(4000, 'a') + "\r\n").repeated(50) +
                      ("220-" + QByteArray(4000, 'a') + "\r\n").repeated(300),
                  "bytes at once", 50}),
    [](const ::testing::TestParamInfo<FloodCase> &param) { return std::string(param.param.name); });

// Replies taken between reads free their room: a long session stays within the bound.
TEST(ReplyAssemblerTest, TakenRepliesFreeTheirRoom) {
    FtpReplyAssembler assembler;
    for (int read = 0; read < 1000; ++read) {
        assembler.feed(("200 " + QByteArray(4000, 'a') + "\r\n").repeated(10));
        while (assembler.takeReply()) {
        }
    }
    EXPECT_TRUE(assembler.error().isEmpty()) << assembler.error().toStdString();
}

} // namespace
