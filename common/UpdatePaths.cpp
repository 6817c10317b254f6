#include "UpdatePaths.h"

#include "HostNames.h"

bool isPlainFileName(const QString &name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

QString updatesDirectory() {
    return homeDir() + QStringLiteral("updates");
}

std::optional<QString> updateFilePath(const QString &name) {
    if (!isPlainFileName(name))
        return std::nullopt;
    return updatesDirectory() + u'/' + name;
}

QString refusedNameMessage(const QString &name) {
    return QStringLiteral("Refused to download \"%1\": not a plain file name.").arg(name);
}
