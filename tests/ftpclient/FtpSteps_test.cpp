// The FTP step table on its own: (step, reply) to what the client does next.
#include "ftpclient/FtpSteps.h"
#include "ftpclient/TFtpClient.h"
#include "tests/support/QtPrinters.h"

#include <QHostAddress>
#include <QString>

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest looks up PrintTo by argument-dependent lookup when an EXPECT_EQ on two decisions
// fails, so it stands outside the unnamed namespace below, where that lookup would miss it. The
// action and the next step come out as the numbers of their enumerators, to be looked up in the
// enum declarations. Text fields are quoted so that an empty string, or a stray space at an end,
// shows. A field added to FtpDecision should be added here too, or two unequal decisions could
// print alike.
inline void PrintTo(const FtpDecision &d, std::ostream *os) {
    *os << "{action " << static_cast<int>(d.action) << ", next " << static_cast<int>(d.next)
        << ", command \"" << d.command.toStdString() << "\", port " << d.port << ", named \""
        << d.namedAddress.toString().toStdString() << "\", error " << d.error << ", text \""
        << d.text.toStdString() << "\", note \"" << d.note.toStdString() << "\"}";
}

namespace {

// What a case's request asks for beyond a passive binary download from /pub.
enum PlanFlag : unsigned {
    // No bit of its own: kDownload | kResumed is the same value as kResumed. It is there to be
    // read in a case, and testing flags & kDownload would give 0 for every plan.
    kDownload = 0,
    // One bit per wish, so that wishes can be joined with |. kNoDirectory | kListing | kActive is
    // 2 + 1 + 4 = 7.
    kListing = 1u << 0,
    kNoDirectory = 1u << 1,
    kActive = 1u << 2,
    kAscii = 1u << 3,
    kResumed = 1u << 4, // restartAt 4096
};

// Starts from a passive binary download and lets the flags change it. For flags 7 (no directory,
// listing, active) the plan has listing true, passive false, binary still true, an empty directory
// and restartAt 0.
FtpRequestPlan planOf(unsigned flags) {
    FtpRequestPlan plan;
    plan.listing = (flags & kListing) != 0;
    // Passive and binary are the defaults, so their flags name the opposite and the test is for a
    // bit that is not set.
    plan.passive = (flags & kActive) == 0;
    plan.binary = (flags & kAscii) == 0;
    // The user name, the password, the directory and the file name come back word for word in the
    // expected commands, such as "USER anonymous", "CWD /pub" and "RETR mwup0101.exe". A change
    // here needs the same change in the table.
    plan.userName = QStringLiteral("anonymous");
    plan.password = QStringLiteral("updater@example.org");
    // With an empty directory the step table passes over CWD: the reply to FEAT or OPTS then leads
    // straight to TYPE, to EPSV or to listening.
    plan.directory = (flags & kNoDirectory) ? QString() : QStringLiteral("/pub");
    plan.fileName = QStringLiteral("mwup0101.exe");
    // An offset of 0 means a whole download, where RETR follows PORT with no REST between them.
    // 4096 shows up again in the expected "REST 4096". A listing may carry the offset as well, and
    // LIST is still what it sends.
    plan.restartAt = (flags & kResumed) ? 4096 : 0;
    return plan;
}

// A reply as the assembler hands it out: its lines ("\n" between them), the code taken
// from the first three characters as they are.
FtpReply replyOf(const char *text) {
    // The reply is built by hand, without the assembler and its checks, so a case can give the
    // step table a code that is out of range.
    FtpReply reply;
    // split gives at least one element, even for an empty text, so constFirst below has a line to
    // read. "530-Login incorrect.\n530 Bye." gives two lines, and the expected error text of that
    // case is the second.
    reply.lines = QByteArray(text).split('\n');
    // The code is taken from the first line and read as decimal: "099 No." gives 99, which is
    // below 100 and so ends the request, and "600 No." gives 600. Three characters that are no
    // number would give 0.
    reply.code = reply.lines.constFirst().left(3).toInt();
    return reply;
}

// One row of the table: the step the client is in, the plan and the reply go in, and the decision
// must equal the expected one. Rows share no state, so their order matters to the reader alone.
struct StepCase {
    // Becomes the last part of the test's name. GoogleTest takes just letters, digits and
    // underscores there, and two rows of one suite must not have the same name.
    const char *name;
    FtpStep step;
    // PlanFlag values joined with |. The result of | on them is an unsigned number that does not
    // turn back into a PlanFlag by itself, hence the type.
    unsigned plan;
    // Lines are parted by a bare "\n" with none after the last one, as replyOf splits them. A
    // trailing "\n" would add an empty last line.
    const char *reply;
    FtpDecision expected;
};

class StepTable : public ::testing::TestWithParam<StepCase> {};

// nextFtpStep gets the step, the plan and the reply as arguments and gives its answer as a value,
// so a row needs no socket, no event loop and no client. A mismatch is printed through PrintTo
// above.
TEST_P(StepTable, DecidesTheNextStep) {
    const StepCase &c = GetParam();
    EXPECT_EQ(nextFtpStep(c.step, planOf(c.plan), replyOf(c.reply)), c.expected);
}

using D = FtpDecision;
using S = FtpStep;
// Turns the literals of the table into QString byte by byte, which is exact for the ASCII text
// used here.
QString q(const char *text) {
    return QString::fromLatin1(text);
}
// Start of the error text for a reply that cannot be used; the reply's line follows it. It serves
// two outcomes: a 227 or 229 without a usable address or port still gets a QUIT, while a code
// outside 100 to 599 ends the request at once. It is defined before the table because objects at
// namespace scope in one file are initialised in order.
const QString kInvalid = q("Invalid reply from the server: ");

// Rows follow the order of a session, so the step that one row sends is mostly the step a later
// row starts from. Failures come in two kinds: D::quit keeps the error and says goodbye first,
// D::end stops without QUIT. A feature counts when its line, without the spaces around it and in
// either case, is UTF8: "  utf8 " does, "UTF8X" and the closing "211 UTF8" do not. PASV names its
// port as two bytes, high byte first: 25,46 is 25 * 256 + 46 = 6446, and 4,1 is 1025.
INSTANTIATE_TEST_SUITE_P(
    Replies, StepTable,
    ::testing::Values(
        // Greeting and login.
        StepCase{"Greeting120Waits", S::Greeting, kDownload, "120 Ready soon.", D::wait()},
        StepCase{"Greeting220SendsUser", S::Greeting, kDownload, "220 Ready.",
                 D::send(S::User, q("USER anonymous"))},
        StepCase{"Greeting554Quits", S::Greeting, kDownload, "554 Go away.",
                 D::quit(554, q("554 Go away."))},
        StepCase{"User331SendsPass", S::User, kDownload, "331 Password please.",
                 D::send(S::Pass, q("PASS updater@example.org"))},
        StepCase{"User230SendsFeat", S::User, kDownload, "230 In.", D::send(S::Feat, q("FEAT"))},
        StepCase{"User530Quits", S::User, kDownload, "530 No anonymous.",
                 D::quit(530, q("530 No anonymous."))},
        StepCase{"Pass230SendsFeat", S::Pass, kDownload, "230 In.", D::send(S::Feat, q("FEAT"))},
        StepCase{"Pass202SendsFeat", S::Pass, kDownload, "202 Not needed.",
                 D::send(S::Feat, q("FEAT"))},
        StepCase{"Pass530QuitsWithLastLine", S::Pass, kDownload, "530-Login incorrect.\n530 Bye.",
                 D::quit(530, q("530 Bye."))},
        StepCase{"Pass332Quits", S::Pass, kDownload, "332 Need account.",
                 D::quit(332, q("332 Need account."))},
        // The features: OPTS UTF8 ON when they list UTF8; a server without FEAT or OPTS
        // is used as it is.
        StepCase{"Feat211WithUtf8SendsOpts", S::Feat, kDownload,
                 "211-Features:\n EPSV\n UTF8\n211 End", D::send(S::Opts, q("OPTS UTF8 ON"))},
        StepCase{"Feat211WithLowerCaseUtf8SendsOpts", S::Feat, kListing,
                 "211-Extensions supported:\n  utf8 \n211 END",
                 D::send(S::Opts, q("OPTS UTF8 ON"))},
        StepCase{"Feat211WithoutUtf8SendsCwd", S::Feat, kDownload,
                 "211-Features:\n EPSV\n UTF8X\n211 UTF8", D::send(S::Cwd, q("CWD /pub"))},
        StepCase{"Feat211NoFeaturesSendsCwd", S::Feat, kDownload, "211 No features.",
                 D::send(S::Cwd, q("CWD /pub"))},
        StepCase{"Feat500SendsCwd", S::Feat, kDownload, "500 Unknown command.",
                 D::send(S::Cwd, q("CWD /pub"))},
        StepCase{"Feat502SendsCwd", S::Feat, kDownload, "502 Not implemented.",
                 D::send(S::Cwd, q("CWD /pub"))},
        StepCase{"Opts200SendsCwd", S::Opts, kDownload, "200 Always in UTF8 mode.",
                 D::send(S::Cwd, q("CWD /pub"))},
        StepCase{"Opts501SendsCwd", S::Opts, kDownload, "501 Unsupported command \"UTF8\".",
                 D::send(S::Cwd, q("CWD /pub"))},
        StepCase{"Feat421Ends", S::Feat, kDownload, "421 Timeout.", D::end(421, q("421 Timeout."))},
        StepCase{"Opts421Ends", S::Opts, kDownload, "421 Timeout.", D::end(421, q("421 Timeout."))},
        // CWD, skipped when no directory is asked for, and TYPE.
        StepCase{"NoDirectoryDownloadSendsType", S::Feat, kNoDirectory, "502 Not implemented.",
                 D::send(S::Type, q("TYPE I"))},
        StepCase{"NoDirectoryListingSendsEpsv", S::Opts, kNoDirectory | kListing, "200 OK.",
                 D::send(S::Epsv, q("EPSV"))},
        StepCase{"NoDirectoryActiveListingListens", S::Feat, kNoDirectory | kListing | kActive,
                 "211 End.", D::listenActive()},
        StepCase{"Cwd250SendsTypeI", S::Cwd, kDownload, "250 Okay.", D::send(S::Type, q("TYPE I"))},
        StepCase{"Cwd250AsciiSendsTypeA", S::Cwd, kAscii, "250 Okay.",
                 D::send(S::Type, q("TYPE A"))},
        StepCase{"Cwd250ListingSendsEpsv", S::Cwd, kListing, "250 Okay.",
                 D::send(S::Epsv, q("EPSV"))},
        StepCase{"Cwd550Quits", S::Cwd, kDownload, "550 No such directory.",
                 D::quit(550, q("550 No such directory."))},
        StepCase{"Cwd150Quits", S::Cwd, kDownload, "150 Opening.", D::quit(150, q("150 Opening."))},
        StepCase{"Type200SendsEpsv", S::Type, kDownload, "200 Binary.",
                 D::send(S::Epsv, q("EPSV"))},
        StepCase{"Type200ActiveListens", S::Type, kActive, "200 Binary.", D::listenActive()},
        StepCase{"Type504Quits", S::Type, kDownload, "504 Not that type.",
                 D::quit(504, q("504 Not that type."))},
        // Passive mode and its fallback to active mode.
        StepCase{"Epsv229Connects", S::Epsv, kDownload,
                 "229 Entering Extended Passive Mode (|||6446|)", D::connectPassive(6446)},
        StepCase{"Epsv500SendsPasv", S::Epsv, kDownload, "500 Unknown command.",
                 D::send(S::Pasv, q("PASV"))},
        StepCase{"Epsv425Quits", S::Epsv, kDownload, "425 Cannot open.",
                 D::quit(425, q("425 Cannot open."))},
        StepCase{
            "Epsv229WithoutPortQuits", S::Epsv, kDownload,
            "229 Entering Extended Passive Mode (|||0|)",
            D::quit(ftpErrProtocol, kInvalid + q("229 Entering Extended Passive Mode (|||0|)"))},
        StepCase{"Pasv227ConnectsToTheNamedPort", S::Pasv, kDownload,
                 "227 Entering Passive Mode (10,0,0,7,25,46)",
                 D::connectPassive(25 * 256 + 46, QHostAddress(q("10.0.0.7")))},
        StepCase{"Pasv227WithoutParentheses", S::Pasv, kListing, "227 Fine =127,0,0,1,4,1",
                 D::connectPassive(4 * 256 + 1, QHostAddress(q("127.0.0.1")))},
        StepCase{"Pasv227GarbledQuits", S::Pasv, kDownload, "227 Entering Passive Mode (1,2,3)",
                 D::quit(ftpErrProtocol, kInvalid + q("227 Entering Passive Mode (1,2,3)"))},
        StepCase{"Pasv502FallsBackToActive", S::Pasv, kDownload, "502 Not implemented.",
                 D::listenActive(q("! The server refuses passive mode; using active mode"))},
        // Active mode.
        StepCase{"Port200SendsRetr", S::Port, kDownload, "200 PORT okay.",
                 D::send(S::Transfer, q("RETR mwup0101.exe"))},
        StepCase{"Port200ListingSendsList", S::Port, kListing, "200 PORT okay.",
                 D::send(S::Transfer, q("LIST"))},
        StepCase{"Port500Quits", S::Port, kDownload, "500 Illegal PORT command.",
                 D::quit(500, q("500 Illegal PORT command."))},
        StepCase{"Port501Quits", S::Port, kListing, "501 Can't connect to a foreign address.",
                 D::quit(501, q("501 Can't connect to a foreign address."))},
        // A resumed download: REST right before RETR, which follows only its 350.
        StepCase{"Port200ResumedSendsRest", S::Port, kDownload | kResumed, "200 PORT okay.",
                 D::send(S::Rest, q("REST 4096"))},
        StepCase{"Port200ListingIgnoresTheOffset", S::Port, kListing | kResumed, "200 PORT okay.",
                 D::send(S::Transfer, q("LIST"))},
        StepCase{"Rest350SendsRetr", S::Rest, kDownload | kResumed, "350 Restarting at 4096.",
                 D::send(S::Transfer, q("RETR mwup0101.exe"))},
        StepCase{"Rest502Quits", S::Rest, kDownload | kResumed, "502 REST not implemented.",
                 D::quit(502, q("502 REST not implemented."))},
        StepCase{"Rest200Quits", S::Rest, kDownload | kResumed, "200 Okay.",
                 D::quit(200, q("200 Okay."))},
        // The transfer.
        StepCase{"Transfer150Waits", S::Transfer, kDownload, "150 Opening.", D::wait()},
        StepCase{"Transfer125Waits", S::Transfer, kListing, "125 Already open.", D::wait()},
        StepCase{"Transfer226Answered", S::Transfer, kDownload, "226 Done.", D::transferAnswered()},
        StepCase{"Transfer250Answered", S::Transfer, kListing, "250 Done.", D::transferAnswered()},
        StepCase{"Transfer450Quits", S::Transfer, kListing, "450 Busy.",
                 D::quit(450, q("450 Busy."))},
        StepCase{"Transfer426Quits", S::Transfer, kDownload, "426 Transfer aborted.",
                 D::quit(426, q("426 Transfer aborted."))},
        StepCase{"Transfer550Quits", S::Transfer, kDownload, "550 No such file.",
                 D::quit(550, q("550 No such file."))},
        // QUIT: whatever the answer, the request ends with the outcome kept.
        StepCase{"Quit221Answered", S::Quit, kDownload, "221 Bye.", D::quitAnswered()},
        StepCase{"Quit500Answered", S::Quit, kDownload, "500 What?", D::quitAnswered()},
        // 421 at any step: the server is closing, no QUIT.
        StepCase{"Greeting421Ends", S::Greeting, kDownload, "421 Too many users.",
                 D::end(421, q("421 Too many users."))},
        StepCase{"Pass421Ends", S::Pass, kDownload, "421 Timeout.", D::end(421, q("421 Timeout."))},
        StepCase{"Epsv421Ends", S::Epsv, kDownload, "421 Timeout.", D::end(421, q("421 Timeout."))},
        StepCase{"DataConnect421Ends", S::DataConnect, kDownload, "421 Timeout.",
                 D::end(421, q("421 Timeout."))},
        StepCase{"Transfer421Ends", S::Transfer, kDownload, "421 Shutting down.",
                 D::end(421, q("421 Shutting down."))},
        StepCase{"Quit421Ends", S::Quit, kDownload, "421 Bye.", D::end(421, q("421 Bye."))},
        // Replies no command waits for, and codes outside 100 to 599.
        StepCase{"ReplyWhileConnectingEnds", S::Connecting, kDownload, "220 Early.",
                 D::end(ftpErrProtocol, q("Unexpected reply from the server: 220 Early."))},
        StepCase{"ReplyWhileDataConnectsEnds", S::DataConnect, kDownload, "226 Done.",
                 D::end(ftpErrProtocol, q("Unexpected reply from the server: 226 Done."))},
        StepCase{"Code600Ends", S::Greeting, kDownload, "600 No.",
                 D::end(ftpErrProtocol, kInvalid + q("600 No."))},
        StepCase{"Code099Ends", S::Transfer, kDownload, "099 No.",
                 D::end(ftpErrProtocol, kInvalid + q("099 No."))}),
    [](const ::testing::TestParamInfo<StepCase> &param) { return std::string(param.param.name); });

} // namespace
