/*
 * Picks the directory that receives updates and listing files, and builds paths inside it. The
 * choice is worked out afresh from the file system on each call to updatesDirectory(), so its
 * answer can change when a directory appears or its permissions do. makeUpdatesDirectory() creates
 * whatever that choice names, and listingFileLocation() turns to it only when the working
 * directory cannot be written.
 */
#include "common/UpdatePaths.h"

#include "common/HostNames.h"
#include "common/LocalFiles.h"
#include "common/SysResult.h"
#include "common/Text8.h"
#include "common/UPDutil.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a dangling symbolic link counts as something standing there. An error other than
// ENOENT, such as a denied search, also gives false.
bool nothingStandsAt(const QString &path) {
    struct stat st {};
    return ::lstat(toBytes8(path).constData(), &st) != 0 && errno == ENOENT;
}

// mkdir -p with mode 0700 for the levels it makes; ok when a directory is there afterwards.
SysResult makePrivatePath(const QString &path) {
    const QString what = QStringLiteral("Cannot create the directory");
    const QByteArray bytes = toBytes8(path);
    // For "/a/b" this makes "/a", then "/a/b". The search starts at 1 so that the leading slash
    // does not yield an empty level.
    for (qsizetype slash = bytes.indexOf('/', 1);; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? bytes : bytes.left(slash);
        // EEXIST is also what mkdir reports for a plain file, so the stat after the loop decides
        // whether a directory is really there.
        if (::mkdir(level.constData(), 0700) != 0 && errno != EEXIST)
            return SysResult::fromErrno(what, fromBytes8(level));
        if (slash < 0)
            break;
    }
    struct stat st {};
    if (::stat(bytes.constData(), &st) != 0)
        return SysResult::fromErrno(what, path);
    if (!S_ISDIR(st.st_mode))
        return SysResult::fromErrno(what, path, ENOTDIR);
    return {};
}

} // namespace

bool isPlainFileName(const QString &name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool isWritableDirectory(const QString &path) {
    struct stat st {};
    const QByteArray name = toBytes8(path);
    // Creating an entry needs both write and search permission. AT_EACCESS tests the effective
    // user, the one later file operations run as.
    return !path.isEmpty() && ::stat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, name.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

QString privateUpdatesDirectory() {
    QString dataHome = fromBytes8(qgetenv("XDG_DATA_HOME"));
    if (!dataHome.startsWith(u'/'))
        dataHome = fromBytes8(qgetenv("HOME")) + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/marblewing/updates");
}

QString chooseUpdatesDirectory(const QString &homeDir, const QString &privateDirectory) {
    const QString beside = homeDir + QStringLiteral("updates");
    // With homeDir "/opt/x/" the candidate is "/opt/x/updates". One that exists but cannot be
    // written leads to the private directory, even when homeDir itself is writable.
    if (isWritableDirectory(beside) || (isWritableDirectory(homeDir) && nothingStandsAt(beside)))
        return beside;
    return privateDirectory;
}

QString updatesDirectory() {
    return chooseUpdatesDirectory(homeDir(), privateUpdatesDirectory());
}

std::optional<QString> makeUpdatesDirectory() {
    const QString directory = updatesDirectory();
    const SysResult made = directory == privateUpdatesDirectory()
                               ? makePrivatePath(directory)
                               : LocalFiles::createDirectory(directory);
    if (made)
        return std::nullopt;
    return QStringLiteral("Cannot create the updates directory %1: %2")
        .arg(directory, made.reason());
}

std::optional<QString> updateFilePath(const QString &name) {
    if (!isPlainFileName(name))
        return std::nullopt;
    return updatesDirectory() + u'/' + name;
}

QString refusedNameMessage(const QString &name) {
    return QStringLiteral("Refused to download \"%1\": not a plain file name.").arg(name);
}

QString updatesDirectoryLine(const QString &directory) {
    return QStringLiteral("Saving to %1").arg(directory);
}

std::optional<QString> listingFileLocation(const QString &fileName, QString &problem) {
    // A bare name is relative, so it lands in the working directory tested here.
    if (isWritableDirectory(QStringLiteral(".")))
        return fileName;
    if (const std::optional<QString> why = makeUpdatesDirectory()) {
        problem = QStringLiteral("Cannot save the listing: the working directory cannot be "
                                 "written. ") +
                  *why;
        return std::nullopt;
    }
    return updatesDirectory() + u'/' + fileName;
}
