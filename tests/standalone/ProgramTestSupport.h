#pragma once

// Helpers for driving the program's dialogs as a user would: a script of steps run by a
// polling timer (so steps also run inside nested modal loops), with a watchdog that fails
// the test and closes every dialog instead of letting it hang.

#include "FtpSite.h"
#include "SigningKey.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace standalone {
class TUPDateMwDlg;
}

struct Step {
    QString what;                // for the failure message while the step is awaited
    std::function<bool()> ready; // the step runs once this holds
    std::function<void()> act;
};

class ModalScript {
public:
    explicit ModalScript(std::vector<Step> steps, int timeoutMs = 30000);
    ~ModalScript();
    bool finished() const { return next_ >= steps_.size(); }

private:
    void poll();

    std::vector<Step> steps_;
    size_t next_ = 0;
    int timeoutMs_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// Ends every open dialog with modal result 2.
void closeAllDialogs();

// The modal widget on top, as T (null when another or none is on top).
template <typename T> T *topModal() {
    return qobject_cast<T *>(QApplication::activeModalWidget());
}

// Lets an application event loop run once, so that a quit request the code under test
// posted is consumed and later modal loops run again.
void drainQuitRequest();

// Waits (processing events) until `condition` holds or `timeoutMs` has passed.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

// The log lines of the dialog.
QStringList logLines(const standalone::TUPDateMwDlg &dialog);

// A test with a real FTP site whose update directory is /pub/marblewing, the trusted key set
// to a key made for the test, the working directory in a temporary directory, the updates
// directory tidied before and after, and beeps recorded.
class ProgramTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // An update file on the site, signed with the trusted key unless told otherwise.
    QString addUpdate(const QString &name, const QByteArray &content, bool sign = true);
    // A shell script that writes `marker` when it runs.
    QByteArray markerScript(const QString &marker) const;
    QString localUpdate(const QString &name) const;

    FtpSite site;
    SigningKey key;
    QTemporaryDir workDir;
    std::vector<quint16> beeps;

private:
    QString previousDir_;
};
