/*
 * Builds a desktop entry in memory, hands it to DesktopEntry::writeFile and turns the outcome into
 * HRESULT-style codes. Arguments and values are checked before the write, so a kShortcutInvalidArg
 * return leaves an existing file alone. Errors of the write pass through statusOfErrno.
 */
#include "common/utility/Shortcut.h"

#include "common/core/LocalFiles.h"
#include "common/core/SysResult.h"
#include "common/utility/DesktopEntry.h"
#include "common/utility/UPDutil.h"

#include <cerrno>

namespace {

qint32 statusOfErrno(int error) {
    switch (error) {
    case 0:
        return kShortcutOk;
    case ENOENT:
    case ENOTDIR:
        return kShortcutPathNotFound;
    case EACCES:
    case EPERM:
        return kShortcutAccessDenied;
    case ENAMETOOLONG:
        return kShortcutNameTooLong;
    case ENOSPC:
    case EDQUOT:
        return kShortcutDiskFull;
    case EROFS:
        return kShortcutWriteProtected;
    default:
        return kShortcutFailed;
    }
}

} // namespace

qint32 CreateShortcut(const QString &target, const QString &linkFile, const QString &iconFile,
                      const QString &description, const QString &arguments) {
    if (linkFile.isEmpty())
        return kShortcutInvalidArg;
    // The target is one word as it stands, spaces included; only the arguments are split.
    QStringList argv{target};
    if (!arguments.isEmpty()) {
        const std::optional<QStringList> words = SplitCommandLine(arguments);
        if (!words)
            return kShortcutInvalidArg;
        argv += *words;
    }
    QString name = LocalFiles::namePart(linkFile);
    // Eight is the length of ".desktop", so "Editor.desktop" gives the name "Editor".
    if (name.endsWith(QStringLiteral(".desktop")))
        name.chop(8);

    DesktopEntry::Keys keys{
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Name"), name},
        {QStringLiteral("Exec"), DesktopEntry::execValue(argv)},
    };
    // A target without a folder part gets no Path key.
    const QString folder = LocalFiles::directoryPart(target);
    if (!folder.isEmpty())
        keys.append({QStringLiteral("Path"), folder});
    keys.append({QStringLiteral("Icon"), iconFile});
    keys.append({QStringLiteral("Comment"), description});
    const std::optional<QString> text = DesktopEntry::fileText(keys);
    if (!text)
        return kShortcutInvalidArg;
    const SysResult written = DesktopEntry::writeFile(linkFile, *text);
    if (written)
        return kShortcutOk;
    // A failure with error code 0 must be caught here, because statusOfErrno would turn it into
    // kShortcutOk.
    return written.errorCode() == 0 ? kShortcutFailed : statusOfErrno(written.errorCode());
}
