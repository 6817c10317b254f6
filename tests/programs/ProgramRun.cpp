/*
 * Runs a program with no display and an empty temporary home, waits for its end within a time
 * limit and returns its exit code and both outputs.
 */
#include "tests/programs/ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>

ProgramRun runWithoutDisplay(const QString &program, const QStringList &arguments, int timeoutMs) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local")));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // A program that wrongly waits for a window system is stopped rather than left hanging.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Lets the killed program end before its output is read. A program that could not be
        // started comes this way too.
        process.waitForFinished();
    } else {
        // A crash ends the program as well, but does not count as finished.
        run.finished = process.exitStatus() == QProcess::NormalExit;
    }
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}
