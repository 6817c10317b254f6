/*
 * Starts a copy of the running test program as a child process with its own home, and collects its
 * output and exit code. The directories are prepared first, then the environment, then the
 * command, which goes through setpriv when the caller is root. A marker variable in the child's
 * environment is what inOrdinaryUserRun looks for. When the preparation fails, the reason is
 * returned in skipped and nothing is started.
 */
#include "tests/support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kRunMarker = "MW_TEST_ORDINARY_USER";

// mkdir applies the umask, so chmod sets the exact mode afterwards: under umask 077, 0755 would
// otherwise become 0700 and shut other users out. A null owner leaves the directory with the
// caller; an existing directory counts as failure.
bool makeOwnedDirectory(const QString &path, mode_t mode, const passwd *owner) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), mode) != 0 || ::chmod(name.constData(), mode) != 0)
        return false;
    return !owner || ::chown(name.constData(), owner->pw_uid, owner->pw_gid) == 0;
}

} // namespace

bool inOrdinaryUserRun() {
    return qEnvironmentVariableIsSet(kRunMarker);
}

OrdinaryUserRun runAsOrdinaryUser(const QString &filter) {
    OrdinaryUserRun run;
    const bool asRoot = ::geteuid() == 0;
    const passwd *user = asRoot ? ::getpwnam("nobody") : nullptr;
    if (asRoot && !user) {
        run.skipped = QStringLiteral("running as root, and there is no user nobody to drop to");
        return run;
    }
    // The temporary directory starts out closed to other users, so it is opened to 0755 below;
    // without that nobody could not reach the copy. The copy is made before the program directory
    // becomes read-only, since a plain user could not write it afterwards.
    QTemporaryDir base;
    const QString program = base.filePath(QStringLiteral("program"));
    const QString home = base.filePath(QStringLiteral("home"));
    // The link is resolved for the file name alone, so that the copy is called the same as the
    // running program.
    const QString copy =
        program + QStringLiteral("/") +
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    // The program directory belongs to root (nobody cannot write it) or is made read-only.
    if (!base.isValid() || ::chmod(QFile::encodeName(base.path()).constData(), 0755) != 0 ||
        !makeOwnedDirectory(program, 0755, nullptr) ||
        !QFile::copy(QStringLiteral("/proc/self/exe"), copy) ||
        !makeOwnedDirectory(home, 0700, user) ||
        !makeOwnedDirectory(home + QStringLiteral("/tmp"), 0700, user) ||
        !makeOwnedDirectory(home + QStringLiteral("/run"), 0700, user) ||
        (!asRoot && ::chmod(QFile::encodeName(program).constData(), 0555) != 0)) {
        // The conditions above stop at the first failure; exitCode keeps its -1.
        run.skipped = QStringLiteral("the directories for the run cannot be made");
        return run;
    }
    ::chmod(QFile::encodeName(copy).constData(), 0755);

    // The child inherits the caller's environment, apart from the marker and the three directories
    // replaced here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kRunMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    // Both streams come back in one text, so failure messages stay beside the test output they
    // belong to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList testArguments = {QStringLiteral("--gtest_filter=") + filter};
    if (asRoot) {
        // The user, the group and the supplementary groups are all changed; groups left over from
        // root could still open files to the child.
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(QStringList{QStringLiteral("--reuid=nobody"),
                                         QStringLiteral("--regid=nogroup"),
                                         QStringLiteral("--clear-groups"), copy} +
                             testArguments);
    } else {
        process.setProgram(copy);
        process.setArguments(testArguments);
    }
    process.start();
    // A watchdog, not a measure: the tests of the run have their own.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    // An exit code means something only after a normal exit, so a crashed or killed run gives -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ::chmod(QFile::encodeName(program).constData(), 0755); // so the directory can be removed
    return run;
}
