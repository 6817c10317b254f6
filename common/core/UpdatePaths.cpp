#include "common/core/UpdatePaths.h"

#include "common/core/HostNames.h"
#include "common/core/LocalFiles.h"
#include "common/core/Text8.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cerrno>
#include <sys/stat.h>

#ifndef MW_INSTALL_PREFIX
#define MW_INSTALL_PREFIX "/usr/local"
#endif

namespace {

// True when `path` (ending in '/') lies below `prefix`.
bool isBelow(const QString &path, QString prefix) {
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    return !path.isEmpty() && path.startsWith(prefix + u'/');
}

// Nothing stands at `path` (ENOENT), or a private directory does.
bool isMissingOrPrivate(const QString &path, bool &missing) {
    struct stat st {};
    missing = false;
    if (::lstat(toBytes8(path).constData(), &st) != 0) {
        missing = errno == ENOENT;
        return missing;
    }
    return checkPrivateDirectory(path, st).ok();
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

QString privateUpdatesDirectory() {
    QString dataHome = fromBytes8(qgetenv("XDG_DATA_HOME"));
    if (!dataHome.startsWith(u'/'))
        dataHome = fromBytes8(qgetenv("HOME")) + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/marblewing/updates");
}

QString installPrefix() {
    return QStringLiteral(MW_INSTALL_PREFIX);
}

QString chooseUpdatesDirectory(const QString &homeDir, const QString &privateDirectory,
                               const QString &prefix) {
    if (homeDir.isEmpty() || isBelow(homeDir, prefix))
        return privateDirectory;
    QString home = homeDir;
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    const QString beside = homeDir + QStringLiteral("updates");
    bool homeMissing = false;
    bool besideMissing = false;
    // Private, and the user may write it or make it.
    if (isMissingOrPrivate(home, homeMissing) && !homeMissing &&
        isMissingOrPrivate(beside, besideMissing) &&
        LocalFiles::isWritableDirectory(besideMissing ? home : beside))
        return beside;
    return privateDirectory;
}

QString updatesDirectory() {
    return chooseUpdatesDirectory(homeDir(), privateUpdatesDirectory(), installPrefix());
}

SysValue<CheckedDirectory> openUpdatesDirectory() {
    const QString directory = updatesDirectory();
    if (directory == privateUpdatesDirectory())
        return makePrivateDirectory(directory);
    if (::mkdir(toBytes8(directory).constData(), 0700) != 0 && errno != EEXIST)
        return SysResult::fromErrno(
            QCoreApplication::translate("SysResult", "Cannot create the updates directory"),
            directory);
    return CheckedDirectory::open(directory);
}

std::optional<QString> updateFilePath(const QString &name) {
    if (!isPlainFileName(name))
        return std::nullopt;
    return updatesDirectory() + u'/' + name;
}

QString refusedNameMessage(const QString &name) {
    return QCoreApplication::translate("UpdatePaths",
                                       "Refused to download \"%1\": not a plain file name.")
        .arg(name);
}

QString updatesDirectoryLine(const QString &directory) {
    return QCoreApplication::translate("UpdatePaths", "Saving to %1").arg(directory);
}

SysValue<CheckedDirectory> openListingDirectory() {
    const QString runtime = fromBytes8(qgetenv("XDG_RUNTIME_DIR"));
    if (runtime.startsWith(u'/'))
        if (SysValue<CheckedDirectory> directory = CheckedDirectory::open(runtime))
            return directory;
    return makePrivateDirectory(privateUpdatesDirectory());
}

SysValue<QString> createListingFile(const QString &fileName) {
    const SysValue<CheckedDirectory> directory = openListingDirectory();
    if (!directory)
        return SysResult::failure(
            QCoreApplication::translate("UpdatePaths", "Cannot save the listing: %1")
                .arg(directory.errorText()),
            directory.result().errorCode());
    for (int attempt = 0;; ++attempt) {
        const QString name =
            fileName + u'.' +
            QString::number(QRandomGenerator::system()->generate64() & 0xffffffffffffULL, 36);
        const SysValue<SharedFd> file = createPrivateFile(*directory, name);
        if (file)
            return directory->path() + u'/' + name;
        if (file.result().errorCode() != EEXIST || attempt == 16)
            return SysResult::failure(
                QCoreApplication::translate("UpdatePaths", "Cannot save the listing: %1")
                    .arg(file.errorText()),
                file.result().errorCode());
    }
}
