// One update session without any dialog: the listing leg and the update leg against a real
// site for the signature's verdicts, and against the scripted server for transfers that end
// early, reset or are cancelled. Each leg ends once, with one result.
#include "common/core/LocalFiles.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "ftp/ListingParser.h"
#include "ftp/UpdateSession.h"
#include "tests/support/FtpRecorder.h"
#include "tests/support/FtpSite.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/SigningKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = UpdateSession::Result::Kind;
using DataAction = ScriptedFtpServer::DataAction;

// A session, the updates directory made, the user's files out of reach, the working
// directory a temporary one. Test programs run at the same time
// share the updates directory: each test downloads an update of its own name and looks at
// its own files only.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid() && work.isValid());
        ASSERT_TRUE(QDir().mkpath(updatesDirectory()));
        previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        makeSession({QStringLiteral("unused")});
    }
    void TearDown() override {
        session.reset();
        QDir::setCurrent(previousDir);
        for (const QString &name : updatesLeft())
            QFile::remove(updatesDirectory() + u'/' + name);
    }
    void makeSession(const QStringList &trustedKeys, int retryForSeconds = 300) {
        Settings::Snapshot settings;
        settings.password = QStringLiteral("updater@example.org");
        settings.trustedKeys = trustedKeys;
        settings.retryForSeconds = retryForSeconds;
        session = std::make_unique<UpdateSession>(settings);
        session->client()->Timeout = 5;
        session->setRetryPauses({0}); // tries again without waiting
        session->setOnDisplay([this](QString &line) { trace << line; });
        // Every reading of the meter's clock is 0.6 s after the one before: a rate from the
        // second count on, without waiting.
        session->setMeterClock([this] { return fakeMs += 600; });
        session->onProgress = [this](qint64 count, const QString &rate, bool &) {
            progress << count;
            rates << rate;
        };
        session->onFinished = [this](const UpdateSession::Result &r) {
            EXPECT_FALSE(result.has_value()) << "the leg ended twice";
            result = r;
        };
    }
    bool waitEnd() {
        return QTest::qWaitFor([this] { return result.has_value(); }, 20000);
    }
    // This test's files in the updates directory.
    QStringList updatesLeft() const {
        return QDir(updatesDirectory()).entryList({updateName + u'*'}, QDir::Files | QDir::Hidden);
    }
    QString log() const { return (trace + (result ? result->lines : QStringList())).join(u'\n'); }

    QString updateName = updateNameOfThisTest(); // the update's name on the site
    QTemporaryDir home;
    QTemporaryDir work;
    QString previousDir;
    ScopedEnv homeEnv{"HOME", home.path()};
    ScopedEnv dataEnv{"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))};
    std::unique_ptr<UpdateSession> session;
    QStringList trace;
    QList<qint64> progress;
    QStringList rates; // the rate each progress event carried
    qint64 fakeMs = 0;
    std::optional<UpdateSession::Result> result;
};

// The listing leg: its rows, its file's life, its failures.
TEST_F(SessionTest, ListingGivesTheUpdateRowsAndTheFileGoesOnceRead) {
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    site.addFile(QStringLiteral("pub/beta.exe"), QByteArray(1234, 'b'));
    site.addFile(QStringLiteral("pub/notes.txt"), "text");
    site.addFile(QStringLiteral("root.exe"), "12345");

    struct {
        QString entry;
        QStringList rows;
    } const cases[] = {
        {site.siteEntry(QStringLiteral("/pub")), {QStringLiteral("beta.exe        1234")}},
        {site.hostName(), {QStringLiteral("root.exe           5")}}, // no CWD
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        result.reset();
        trace.clear();
        ASSERT_TRUE(session->list(c.entry).ok());
        EXPECT_TRUE(session->running());
        ASSERT_TRUE(waitEnd());
        EXPECT_EQ(result->request, ftpDirectoryAsync);
        EXPECT_EQ(result->kind, Kind::Listed) << log().toStdString();
        EXPECT_TRUE(result->lines.isEmpty());
        EXPECT_FALSE(session->running());
        EXPECT_EQ(trace.first(), u"Connecting...");
        EXPECT_TRUE(LocalFiles::fileExists(session->listingPath()));
        EXPECT_FALSE(LocalFiles::fileExists(kListingFileName)) << "never in the working directory";
        const std::optional<QList<ListingRow>> rows = session->takeListing();
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(rowTexts(*rows), c.rows);
        EXPECT_FALSE(LocalFiles::fileExists(session->listingPath()));
        EXPECT_EQ(session->takeListing(), std::nullopt);
    }
    EXPECT_TRUE(progress.isEmpty()) << "a listing shows no progress";
}

TEST_F(SessionTest, ListingThatFailsGivesTheErrorLineAndLeavesNoFile) {
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    ASSERT_TRUE(session->list(site.siteEntry(QStringLiteral("/missing"))).ok());
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(result->kind, Kind::Failed);
    EXPECT_EQ(result->error, 550);
    EXPECT_EQ(
        result->lines,
        QStringList{QStringLiteral("Error = 550 (%1)").arg(session->client()->ErrorMessage())});
    EXPECT_FALSE(LocalFiles::fileExists(session->listingPath()));
    EXPECT_EQ(session->takeListing(), std::nullopt);
}

TEST_F(SessionTest, ListingCancelledEndsAtOnceAndLeavesNoFile) {
    ScriptedFtpServer server;
    server.dataAction = DataAction::Stall;
    server.payload = "-rw-r--r--   1 ftp ftp 10 Jan 01 12:00 a.exe\r\n";
    ASSERT_TRUE(session->list(server.hostName()).ok());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(session->listingPath()).size() == server.payload.size(); }, 10000));
    session->cancel();
    ASSERT_TRUE(result.has_value()) << "cancel() ends the leg before it returns";
    EXPECT_EQ(result->request, ftpDirectoryAsync);
    EXPECT_EQ(result->kind, Kind::Cancelled);
    EXPECT_FALSE(session->client()->Busy());
    EXPECT_FALSE(LocalFiles::fileExists(session->listingPath()));
    QTest::qWait(100); // nothing more comes
    EXPECT_EQ(result->kind, Kind::Cancelled);
}

// A listing whose session falls silent, or whose transfer breaks off, is tried again into
// the same file, written anew.
TEST_F(SessionTest, ListingThatFailsThroughTheNetworkIsTriedAgain) {
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut after 20 bytes" : "LIST unanswered");
        result.reset();
        trace.clear();
        ScriptedFtpServer server;
        server.payload = "-rw-r--r--   1 ftp ftp 10 Jan 01 12:00 a.exe\r\n";
        if (cut) {
            server.cutTransfers = 1;
            server.cutAfter = 20;
        } else {
            server.unanswered["LIST"] = 1;
        }
        session->client()->Timeout = 1;
        ASSERT_TRUE(session->list(server.hostName()).ok());
        ASSERT_TRUE(waitEnd());
        EXPECT_EQ(result->kind, Kind::Listed) << log().toStdString();
        EXPECT_EQ(trace
                      .filter(QStringLiteral("The listing transfer was cut; trying again in 0 s "
                                             "(try 2, budget "))
                      .size(),
                  1)
            << log().toStdString();
        const std::optional<QList<ListingRow>> rows = session->takeListing();
        ASSERT_TRUE(rows.has_value());
        ASSERT_EQ(rows->size(), 1);
        EXPECT_EQ(rows->first().fileName, u"a.exe");
    }
}

// While no byte arrives the progress says so in place of a rate, and the count a form shows
// is the count received even when the throttle held it back and no more data comes.
TEST_F(SessionTest, ProgressTellsOfAStallAndOfAPause) {
    struct Case {
        const char *name;
        DataAction action;
        int cuts;
        const char *note;
    };
    const Case cases[] = {{"stall", DataAction::Stall, 0, "stalled"},
                          {"pause", DataAction::Send, 1, "waiting to try again ("}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        result.reset();
        progress.clear();
        ScriptedFtpServer server;
        server.dataAction = c.action;
        server.payload = QByteArray(300000, 'p');
        server.cutTransfers = c.cuts;
        server.cutAfter = 100000;
        server.replies["REST"] = "350 Restarting.\r\n";
        session->setRetryPauses({60'000});
        QStringList notes;
        session->onProgress = [&](qint64 count, const QString &rate, bool &) {
            progress << count;
            notes << rate;
        };
        ASSERT_TRUE(session->download(server.hostName(), updateName, 600000).ok());
        const qint64 sent = c.cuts > 0 ? server.cutAfter : server.payload.size();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !notes.isEmpty() && notes.last().startsWith(QLatin1String(c.note)); },
            10000))
            << notes.join(u'|').toStdString();
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.last(), sent);
        EXPECT_EQ(session->pausing(), c.cuts > 0);
        session->cancel();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->kind, Kind::Cancelled);
    }
}

TEST_F(SessionTest, ListingNeverReadGoesWithTheSession) {
    ScriptedFtpServer server;
    ASSERT_TRUE(session->list(server.hostName()).ok());
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(result->kind, Kind::Listed);
    const QString listing = session->listingPath();
    EXPECT_TRUE(LocalFiles::fileExists(listing));
    session.reset();
    EXPECT_FALSE(LocalFiles::fileExists(listing));
}

// What the client refuses comes back as the result of the call, like every other reason a leg
// cannot start; nothing is reported and nothing is left.
TEST_F(SessionTest, RequestThatCannotStartSaysWhyAndLeavesTheSessionIdle) {
    using Problem = UpdateSession::Start::Problem;
    const UpdateSession::Start listing = session->list(QString());
    EXPECT_EQ(listing.problem, Problem::Request);
    EXPECT_EQ(listing.errorText(), u"DNS lookup: invalid host name.");
    EXPECT_FALSE(session->running());
    EXPECT_FALSE(LocalFiles::fileExists(session->listingPath()));
    const UpdateSession::Start update =
        session->download(QStringLiteral("srv\r\nDELE x"), updateName, 0);
    EXPECT_EQ(update.problem, Problem::Request);
    EXPECT_FALSE(session->running());
    EXPECT_FALSE(session->client()->Busy());
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(updatesLeft().isEmpty());
}

// How the update is published on the real site, and what the session makes of it.
struct SiteCase {
    const char *name;
    bool signedByTrusted; // else by a key that is not trusted (or not at all, below)
    bool signatureOnSite;
    bool tampered;        // the update changed after signing
    bool secondKeyTrusts; // the signing key is the second of two trusted keys
    qint64 listedExtra;   // the listing's size minus the file's
    Kind kind;
    const char *reason; // part of the reason ("" none)
};

class SiteSession : public SessionTest, public ::testing::WithParamInterface<SiteCase> {
protected:
    FtpSite site;
    SigningKey trusted;
    SigningKey other;
};

TEST_P(SiteSession, EndsOnceWithItsVerdict) {
    const SiteCase &c = GetParam();
    ASSERT_TRUE(site.isRunning() && trusted.isValid() && other.isValid());
    const QByteArray content = QByteArray(700 * 1024, 'u') + "#!/bin/sh\n";
    const QString published = site.addFile(QStringLiteral("pub/") + updateName, content);
    if (c.signatureOnSite) {
        ASSERT_TRUE((c.signedByTrusted ? trusted : other).sign(published));
    }
    if (c.tampered) {
        QFile file(published);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("tampered\n");
    }
    QStringList keys{c.secondKeyTrusts ? other.publicKey() : trusted.publicKey()};
    if (c.secondKeyTrusts)
        keys << trusted.publicKey();
    makeSession(keys);

    const qint64 listed = content.size() + c.listedExtra;
    ASSERT_TRUE(session->download(site.siteEntry(QStringLiteral("/pub")), updateName, listed).ok());
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(result->request, ftpReceiveAsync);
    EXPECT_EQ(result->kind, c.kind) << log().toStdString();
    EXPECT_TRUE(result->reason.contains(QString::fromLatin1(c.reason)))
        << result->reason.toStdString();
    EXPECT_FALSE(session->running());
    EXPECT_FALSE(session->client()->Busy());
    ASSERT_GE(trace.size(), 2);
    EXPECT_EQ(trace[0], updatesDirectoryLine(updatesDirectory()));
    EXPECT_EQ(trace[1], u"Connecting...");
    // The progress is the update's own, throttled, and ends with the last count.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), QFileInfo(published).size());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The event carries the rate: none at the first count, then one ("... KiB/s...").
    EXPECT_TRUE(rates.first().isEmpty());
    if (progress.size() > 1) {
        EXPECT_TRUE(rates.last().contains(QStringLiteral("/s"))) << rates.join(u'|').toStdString();
    }

    if (c.kind == Kind::Verified) {
        // Once the update's last byte is in, the log tells how much arrived in how long.
        EXPECT_EQ(trace.filter(QRegularExpression(QStringLiteral("^Received .* in "))).size(), 1)
            << trace.join(u'\n').toStdString();
        EXPECT_EQ(updatesLeft(), QStringList{updateName});
        EXPECT_EQ(session->verified().path(), updatesDirectory() + u'/' + updateName);
        EXPECT_EQ(readAllOf(session->verified().path()), content);
        EXPECT_TRUE(QFileInfo(session->verified().path()).isExecutable());
        EXPECT_TRUE(result->lines.isEmpty());
    } else {
        EXPECT_TRUE(updatesLeft().isEmpty()) << updatesLeft().join(' ').toStdString();
        EXPECT_EQ(result->lines.last(), result->reason);
        EXPECT_FALSE(session->verified().isValid());
        EXPECT_FALSE(session->startVerified().started());
    }
}

const SiteCase kSiteCases[] = {
    {"Verified", true, true, false, false, 0, Kind::Verified, ""},
    {"VerifiedBySecondTrustedKey", true, true, false, true, 0, Kind::Verified, ""},
    // Listed with the bytes appended after signing ("tampered\n").
    {"Tampered", true, true, true, false, 9, Kind::Refused, "does not match its signature"},
    {"SignedByAnotherKey", false, true, false, false, 0, Kind::Refused, "another key"},
    {"NoSignature", true, false, false, false, 0, Kind::Refused, "No signature"},
    {"FewerBytesThanListed", true, true, false, false, 5, Kind::Refused,
     "Incomplete download: 716810 of 716815 bytes."},
};

INSTANTIATE_TEST_SUITE_P(Sites, SiteSession, ::testing::ValuesIn(kSiteCases),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(SessionTest, MissingUpdateFailsWithTheServersReply) {
    FtpSite site;
    ASSERT_TRUE(site.isRunning());
    ASSERT_TRUE(session->download(site.hostName(), updateName, 10).ok());
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(result->kind, Kind::Failed);
    EXPECT_EQ(result->error, 550);
    ASSERT_EQ(result->lines.size(), 1);
    EXPECT_TRUE(result->lines.first().startsWith(QStringLiteral("Error = 550 (")));
    EXPECT_TRUE(updatesLeft().isEmpty());
}

TEST_F(SessionTest, NameThatIsNotPlainIsRefusedBeforeAnything) {
    const UpdateSession::Start started =
        session->download(QStringLiteral("127.0.0.1:1"), QStringLiteral("../x"), 1);
    EXPECT_EQ(started.problem, UpdateSession::Start::Problem::Name);
    EXPECT_EQ(started.errorText(), refusedNameMessage(QStringLiteral("../x")));
    EXPECT_FALSE(session->running());
    EXPECT_FALSE(session->client()->Busy());
    EXPECT_TRUE(trace.isEmpty());
    EXPECT_FALSE(result.has_value());
}

// Names that would show other than they are or that no file system takes, and a listed size
// above max_update_size, are refused before anything is sent to the server.
TEST_F(SessionTest, UpdatesRefusedBeforeAnyTransfer) {
    struct Case {
        const char *name;
        QByteArray bytes; // the name as the server sends it
        qint64 listed;
        const char *reason;
    };
    const Case cases[] = {
        {"right-to-left override", "invoice\xe2\x80\xaegpj.exe", 10, "not a plain file name"},
        {"zero-width space", "set\xe2\x80\x8bup.exe", 10, "not a plain file name"},
        {"300 bytes", QByteArray(296, 'n') + ".exe", 10, "name too long"},
        {"8 GiB listed", updateName.toLatin1(), qint64(1) << 33,
         "the listing gives 8589934592 bytes, more than the 4294967296 bytes of max_update_size "
         "(MWUPD_MAX_UPDATE_SIZE)."},
    };
    ScriptedFtpServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.bytes);
        const UpdateSession::Start started = session->download(server.hostName(), name, c.listed);
        EXPECT_FALSE(started.ok());
        EXPECT_TRUE(started.errorText().startsWith(QStringLiteral("Refused to download")) &&
                    started.errorText().contains(QLatin1String(c.reason)))
            << started.errorText().toStdString();
        EXPECT_FALSE(session->running());
        EXPECT_FALSE(session->client()->Busy());
        EXPECT_FALSE(QFileInfo::exists(updatesDirectory() + u'/' + name.left(255)));
    }
    QTest::qWait(100);
    EXPECT_TRUE(server.commands().isEmpty()) << server.commands().join(u'\n').toStdString();
    EXPECT_FALSE(result.has_value());
}

// The verified update starts; a start that fails says why with the system's reason.
TEST_F(SessionTest, StartsOnlyTheVerifiedUpdateAndSaysWhyAStartFails) {
    FtpSite site;
    SigningKey key;
    ASSERT_TRUE(site.isRunning() && key.isValid());
    makeSession({key.publicKey()});
    const QString marker = work.filePath(QStringLiteral("ran"));
    struct {
        QByteArray content;
        bool starts;
    } const cases[] = {
        {"#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\n", true},
        {"plain text, no program\n", false},
    };
    for (const auto &c : cases) {
        result.reset();
        ASSERT_TRUE(key.sign(site.addFile(updateName, c.content)));
        ASSERT_TRUE(session->download(site.hostName(), updateName, c.content.size()).ok());
        ASSERT_TRUE(waitEnd());
        ASSERT_EQ(result->kind, Kind::Verified) << log().toStdString();
        const UpdateStart started = session->startVerified();
        EXPECT_EQ(started.started(), c.starts) << started.result.errorText().toStdString();
        if (c.starts) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000));
        } else {
            EXPECT_EQ(started.result.errorCode(), ENOEXEC);
            EXPECT_EQ(started.result.errorText(),
                      QStringLiteral("Cannot start %1: %2")
                          .arg(session->verified().path(), started.result.reason()));
        }
    }
}

// Transfers that do not end as they should, from the scripted server: what was written is
// deleted and told, and no signature is asked for.
struct ScriptedCase {
    const char *name;
    DataAction action;
    const char *finalReply;
    qint64 listedSize;
    bool cancelAtFirstProgress;
    Kind kind;
    const char *firstLine;
};

class ScriptedSession : public SessionTest, public ::testing::WithParamInterface<ScriptedCase> {};

TEST_P(ScriptedSession, DeletesWhatItWroteAndStops) {
    const ScriptedCase &c = GetParam();
    ScriptedFtpServer server;
    server.dataAction = c.action;
    server.payload = QByteArray(3000, 'p');
    server.finalReply = c.finalReply;
    makeSession({QStringLiteral("unused")}, 0); // these ends are not tried again
    // Cancel as a form does, from the progress it shows.
    session->onProgress = [&](qint64 count, const QString &, bool &) {
        progress << count;
        if (c.cancelAtFirstProgress)
            session->cancel();
    };
    ASSERT_TRUE(session->download(server.hostName(), updateName, c.listedSize).ok());
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(result->kind, c.kind) << log().toStdString();
    ASSERT_FALSE(result->lines.isEmpty());
    EXPECT_TRUE(result->lines.first().startsWith(QString::fromLatin1(c.firstLine)))
        << log().toStdString();
    EXPECT_TRUE(result->lines.contains(LocalFiles::deletingLine(updateName)));
    EXPECT_TRUE(updatesLeft().isEmpty());
    EXPECT_TRUE(server.commands().filter(signatureFileName(updateName)).isEmpty());
    if (c.cancelAtFirstProgress) {
        EXPECT_EQ(progress.size(), 1) << "cancel() ends the transfer at once";
    }
}

const ScriptedCase kScriptedCases[] = {
    {"SuccessAfterHalfTheData", DataAction::Send, "226 Transfer complete.\r\n", 6000, false,
     Kind::Refused, "Deleting "},
    {"ResetMidTransfer", DataAction::SendThenReset, "226 Transfer complete.\r\n", 6000, false,
     Kind::Failed, "Error = 10000 (Data connection: "},
    {"CancelledServerSucceeds", DataAction::Stall, "226 Transfer complete.\r\n", 6000, true,
     Kind::Cancelled, "Deleting "},
    {"CancelledServerReportsTheAbort", DataAction::Stall, "426 Transfer aborted.\r\n", 6000, true,
     Kind::Cancelled, "Deleting "},
};

INSTANTIATE_TEST_SUITE_P(Transfers, ScriptedSession, ::testing::ValuesIn(kScriptedCases),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// A cancel after the last byte, while the signature is on its way, is honoured.
TEST_F(SessionTest, CancelDuringTheSignatureStageEndsCancelled) {
    ScriptedFtpServer server;
    session->onStage = [&](UpdateSession::Stage stage) {
        if (stage == UpdateSession::Stage::Signature)
            session->cancel();
    };
    ASSERT_TRUE(session->download(server.hostName(), updateName, 0).ok());
    ASSERT_TRUE(waitEnd());
    EXPECT_EQ(result->kind, Kind::Cancelled);
    EXPECT_EQ(result->lines, QStringList{LocalFiles::deletingLine(updateName)});
    EXPECT_TRUE(updatesLeft().isEmpty());
    EXPECT_TRUE(progress.isEmpty()) << "no size listed, no progress shown";
}

TEST_F(SessionTest, DestroyedMidTransferLeavesNothing) {
    ScriptedFtpServer server;
    server.dataAction = DataAction::Stall;
    ASSERT_TRUE(session->download(server.hostName(), updateName, 100000).ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty(); }, 10000));
    session.reset();
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(updatesLeft().isEmpty());
}

} // namespace
