#include "common/utility/XdgRegistry.h"

#include "common/core/LocalFiles.h"
#include "common/core/MwError.h"
#include "common/core/SysResult.h"
#include "common/core/Text8.h"
#include "common/utility/DesktopEntry.h"
#include "common/utility/UPDutil.h"

#include <QCoreApplication>

#include <cerrno>
#include <unistd.h>

namespace {

QString absoluteOrEmpty(const QString &path) {
    return path.startsWith(u'/') ? path : QString();
}

// The value name as part of a file name: bytes other than letters, digits, '.', '_' and '-'
// are written as %XX, so that no name can reach outside the directory or collide with
// another program's entry.
QString entryFileName(const QString &valueName) {
    QString name = QStringLiteral("runonce-");
    for (const char byte : toBytes8(valueName)) {
        const auto u = static_cast<unsigned char>(byte);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            u == '.' || u == '_' || u == '-')
            name += QChar(u);
        else
            name += QStringLiteral("%%1").arg(u, 2, 16, QChar(u'0')).toUpper();
    }
    return name + QStringLiteral(".desktop");
}

} // namespace

QString machineConfigRoot() {
    const QString first = fromBytes8(qgetenv("XDG_CONFIG_DIRS")).section(u':', 0, 0);
    const QString root = absoluteOrEmpty(first);
    return root.isEmpty() ? QStringLiteral("/etc/xdg") : root;
}

QString userConfigRoot() {
    const QString root = absoluteOrEmpty(fromBytes8(qgetenv("XDG_CONFIG_HOME")));
    return root.isEmpty() ? fromBytes8(qgetenv("HOME")) + QStringLiteral("/.config") : root;
}

bool AddRunOnce(const QString &valueName, const QString &command) {
    QString directory = machineConfigRoot() + QStringLiteral("/autostart");
    if (!LocalFiles::isWritableDirectory(directory)) {
        directory = userConfigRoot() + QStringLiteral("/autostart");
        if (!LocalFiles::isWritableDirectory(directory))
            return false;
    }
    const QString failure =
        QCoreApplication::translate("XdgRegistry", "Failed to set data for '%1'").arg(valueName);
    const std::optional<QStringList> words = SplitCommandLine(command);
    if (!words || words->isEmpty())
        throw MwError(failure);

    // The entry removes itself first and runs the command only when that worked, so that it
    // runs once even where several sessions see it.
    const QString entryPath = directory + u'/' + entryFileName(valueName);
    QStringList argv{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                     QStringLiteral("rm -f -- \"$0\" && exec \"$@\""), entryPath};
    argv += *words;
    const std::optional<QString> text = DesktopEntry::fileText({
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Name"), valueName},
        {QStringLiteral("Exec"), DesktopEntry::execValue(argv)},
        {QStringLiteral("NoDisplay"), QStringLiteral("true")},
    });
    if (!text)
        throw MwError(failure + u'\n' +
                      QCoreApplication::translate("XdgRegistry",
                                                  "The name or the command holds a control "
                                                  "character or bytes that are not UTF-8."));
    // A directory another user may change is told as the walk words it, naming it.
    if (const SysResult written = DesktopEntry::writeFile(entryPath, *text); !written)
        throw MwError(failure + u'\n' +
                      (written.errorCode() == EPERM ? written.errorText() : written.reason()));
    return true;
}

bool RegKeyExists(const QString &key) {
    QString path = userConfigRoot();
    for (const QString &name : QString(key).replace(u'\\', u'/').split(u'/')) {
        if (name.isEmpty())
            continue;
        if (name == u"." || name == u"..")
            return false;
        path += u'/' + name;
    }
    return LocalFiles::isWritableDirectory(path, R_OK);
}
