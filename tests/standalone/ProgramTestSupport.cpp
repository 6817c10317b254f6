#include "ProgramTestSupport.h"

#include "HostNames.h"
#include "UPDateDlg.h"
#include "UpdatePaths.h"
#include "WindowHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

ModalScript::ModalScript(std::vector<Step> steps, int timeoutMs)
    : steps_(std::move(steps))
    , timeoutMs_(timeoutMs) {
    clock_.start();
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

ModalScript::~ModalScript() {
    timer_.stop();
    EXPECT_TRUE(finished()) << "script ended before the step: "
                            << (finished() ? QString() : steps_[next_].what).toStdString();
}

void ModalScript::poll() {
    if (finished()) {
        timer_.stop();
        return;
    }
    if (clock_.elapsed() > timeoutMs_) {
        timer_.stop();
        ADD_FAILURE() << "timed out waiting for: " << steps_[next_].what.toStdString();
        next_ = steps_.size();
        closeAllDialogs();
        return;
    }
    if (!steps_[next_].ready())
        return;
    // Run from a timer of its own: the action may open a nested modal loop, and a timer
    // does not fire again while its own handler runs, so later steps could not poll.
    const size_t current = next_++;
    QTimer::singleShot(0, &timer_, [act = steps_[current].act] { act(); });
}

void closeAllDialogs() {
    for (int i = 0; i < 10; ++i) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->done(2);
        else
            top->close();
    }
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->done(2);
}

void drainQuitRequest() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

QStringList logLines(const standalone::TUPDateMwDlg &dialog) {
    const QString text = dialog.display->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

namespace {
void removeUpdatesDirectory() {
    const QString updates = updatesDirectory();
    QDir(updates).removeRecursively();
    QFile::remove(updates);
}
} // namespace

void ProgramTest::SetUp() {
    ASSERT_TRUE(site.isRunning());
    ASSERT_TRUE(key.isValid());
    ASSERT_TRUE(workDir.isValid());
    ASSERT_TRUE(QDir(site.root()).mkpath(QStringLiteral("pub/marblewing")));
    qputenv("MWUPD_SITE_HOST", site.hostName().toLatin1());
    qputenv("MWUPD_TRUSTED_KEY", key.publicKey().toLatin1());
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir.path());
    removeUpdatesDirectory();
    SetBeepObserver([this](quint16 soundType) { beeps.push_back(soundType); });
}

void ProgramTest::TearDown() {
    SetBeepObserver(nullptr);
    closeAllDialogs();
    QDir::setCurrent(previousDir_);
    removeUpdatesDirectory();
    qunsetenv("MWUPD_SITE_HOST");
    qunsetenv("MWUPD_TRUSTED_KEY");
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "a window was left behind";
}

QString ProgramTest::addUpdate(const QString &name, const QByteArray &content, bool sign) {
    const QString path = site.addFile(QStringLiteral("pub/marblewing/") + name, content);
    if (sign) {
        EXPECT_TRUE(key.sign(path));
    }
    return path;
}

QByteArray ProgramTest::markerScript(const QString &marker) const {
    return "#!/bin/sh\necho 'Sample update ran' > '" + marker.toLocal8Bit() + "'\n";
}

QString ProgramTest::localUpdate(const QString &name) const {
    return *updateFilePath(name);
}
