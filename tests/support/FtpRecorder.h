#pragma once

// Records what a TFtpClient reports, and runs the event loop until its request is done.

#include "ftpclient/TFtpClient.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>
#include <optional>

struct FtpRecorder {
    QStringList trace;
    QList<qint64> progress;
    std::optional<std::pair<TFtpRequest, quint16>> done;
    bool busyAtDone = false;
    QString errorAtDone;
    // Set from inside OnProgress once this many bytes have arrived.
    qint64 abortAfter = -1;

    explicit FtpRecorder(TFtpClient &client) {
        client.OnDisplay = [this](QString &msg) {
            trace << msg;
        };
        client.OnProgress = [this](qint64 count, bool &abort) {
            progress << count;
            if (abortAfter >= 0 && count >= abortAfter)
                abort = true;
        };
        client.OnRequestDone = [this, &client](TFtpRequest rq, quint16 error) {
            done = {rq, error};
            busyAtDone = client.Busy();
            errorAtDone = client.ErrorMessage();
        };
    }

    bool waitDone(int ms = 20000) {
        return QTest::qWaitFor([this] { return done.has_value(); }, ms);
    }
    quint16 error() const { return done ? done->second : 0xffff; }
    bool traced(const QString &line) const { return trace.contains(line); }
};

// True when this process still holds the file open.
inline bool fileHeldOpen(const QString &path) {
    const QString target = QFileInfo(path).absoluteFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            return true;
    }
    return false;
}

// An update name of the running test's own, "<suite>-<test>.exe": test programs run at the
// same time share the updates directory, so each test downloads and looks at its own files.
inline QString updateNameOfThisTest() {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromLatin1(test->test_suite_name()) + u'-' +
                   QString::fromLatin1(test->name()) + QStringLiteral(".exe");
    return name.replace(u'/', u'-');
}

inline QByteArray readAllOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
