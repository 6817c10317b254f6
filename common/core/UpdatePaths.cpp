#include "common/core/UpdatePaths.h"

#include "common/core/HostNames.h"
#include "common/core/LocalFiles.h"
#include "common/core/Text8.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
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

// A character that changes how the text around it is shown without being seen itself:
// the bidirectional embeddings, overrides and isolates, the zero-width characters.
bool holdsFormatCharacter(QStringView text) {
    for (const char32_t c : text.toUcs4())
        if (QChar::category(c) == QChar::Other_Format)
            return true;
    return false;
}

} // namespace

bool isPlainFileName(const QString &name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    // The name as it is shown: 8-bit text as UTF-8 where its bytes are UTF-8, else one
    // character per byte.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() > 0xff; }))
        return !holdsFormatCharacter(name);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString shown = utf8.decode(toBytes8(name));
    return !holdsFormatCharacter(utf8.hasError() ? name : shown);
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
    bool besideMissing = false;
    // Private, every level above it too, and the user may write it (or make it).
    if (CheckedDirectory::open(home) && isMissingOrPrivate(beside, besideMissing) &&
        LocalFiles::isWritableDirectory(besideMissing ? home : beside))
        return beside;
    return privateDirectory;
}

QString updatesDirectory() {
    return chooseUpdatesDirectory(homeDir(), privateUpdatesDirectory(), installPrefix());
}

SysValue<CheckedDirectory> openUpdatesDirectory() {
    const QString directory = updatesDirectory();
    // The private one is made with its parents, the one beside the program below its
    // existing directory: both by the walk, through the level above.
    return makePrivateDirectory(directory);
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

SysValue<ListingFile> createListingFile(const QString &fileName) {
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
            return ListingFile{*directory, name, *file};
        if (file.result().errorCode() != EEXIST || attempt == 16)
            return SysResult::failure(
                QCoreApplication::translate("UpdatePaths", "Cannot save the listing: %1")
                    .arg(file.errorText()),
                file.result().errorCode());
    }
}
