// The log that stays: each run appends its lines under a time-stamped header and ends with
// how it ended, in a private directory and file, and the file keeps its last MiB, whole
// lines only.

#include "common/core/RunLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(RunLog, RunsAppendPrivatelyEachEndingWithHowItEnded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("state/marblewing/update.log"));
    {
        RunLog run(QStringLiteral("MWUPDEXE"), path);
        run.add(QStringLiteral("> PASS ********"));
        run.add({QStringLiteral("Error = 530 (Login incorrect.)"), QStringLiteral("Größe")});
        run.setEnd(RunEnd::Failed);
    } // saved as it goes
    RunLog second(QStringLiteral("MWupd"), path);
    second.setEnd(RunEnd::UpdateStarted);
    ASSERT_TRUE(second.save().ok());

    const QStringList lines = QString::fromUtf8(contentOf(path)).split(u'\n');
    ASSERT_EQ(lines.size(), 8) << lines.join(u'|').toStdString();
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^=== \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\S* MWUPDEXE ===$"))
            .match(lines[0])
            .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1, 4), QStringList({"> PASS ********", "Error = 530 (Login incorrect.)",
                                            "Größe", "Run ended: failed."}));
    EXPECT_TRUE(lines[5].endsWith(u" MWupd ==="));
    EXPECT_EQ(lines[6], u"Run ended: update started.");
    EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(RunLog, KeepsTheLastMebibyteFromAWholeLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("marblewing/update.log"));
    const QString line(99, u'x'); // 100 bytes with its line break
    for (int run = 0; run < 2; ++run) {
        RunLog log(QStringLiteral("MWUPDEXE"), path);
        for (int i = 0; i < 8000; ++i)
            log.add(line);
        log.setEnd(run == 0 ? RunEnd::Cancelled : RunEnd::Refused);
        const SysResult saved = log.save();
        ASSERT_TRUE(saved.ok()) << saved.errorText().toStdString();
    }
    const QByteArray content = contentOf(path);
    EXPECT_LE(content.size(), RunLog::kMaxBytes);
    EXPECT_GT(content.size(), RunLog::kMaxBytes - 100);
    // Its first line is one the runs wrote, not the end of one.
    const QByteArray first = content.left(content.indexOf('\n'));
    EXPECT_TRUE(first == QByteArray(99, 'x') || first.startsWith("=== ") ||
                first == "Run ended: cancelled.")
        << first.constData();
    EXPECT_TRUE(content.endsWith("Run ended: refused.\n"));
    EXPECT_EQ(modeOf(path), 0600u);
}

// A log that is a symbolic link, or a directory others may write, is not written through.
TEST(RunLog, WritesNothingThroughALinkOrIntoAnOpenDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("linked/marblewing"))));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("linked/marblewing/update.log"))));
    RunLog linked(QStringLiteral("MWUPDEXE"),
                  dir.filePath(QStringLiteral("linked/marblewing/update.log")));
    EXPECT_FALSE(linked.save().ok());
    EXPECT_FALSE(QFileInfo::exists(target));

    const QString open = dir.filePath(QStringLiteral("open/marblewing"));
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    RunLog shared(QStringLiteral("MWUPDEXE"), open + QStringLiteral("/update.log"));
    EXPECT_FALSE(shared.save().ok());
    EXPECT_FALSE(QFileInfo::exists(open + QStringLiteral("/update.log")));
}

} // namespace
