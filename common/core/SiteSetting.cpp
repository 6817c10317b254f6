#include "common/core/SiteSetting.h"

#include "common/core/HostPort.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Counted with the leading slash; a directory of exactly 255 characters still passes.
constexpr qsizetype kMaxDirectoryLength = 255;

bool isHostCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'.';
}

// The characters of `host` that no host name or IPv4 address holds, each quoted once.
QString foreignCharacters(QStringView host) {
    // Kept in order of first appearance: "a_b c_d" gives "'_', a blank", the second underscore
    // being dropped by the contains test.
    QStringList found;
    for (const QChar c : host) {
        const QString quoted = c == u' ' ? QCoreApplication::translate("SiteSetting", "a blank")
                                         : QStringLiteral("'%1'").arg(c);
        if (!isHostCharacter(c) && !found.contains(quoted))
            found.append(quoted);
    }
    return found.join(QStringLiteral(", "));
}

// hostPort and directory stay empty in a refusal; the non-empty problem is what makes ok() false.
SiteSetting refused(const QString &text, const QString &why) {
    SiteSetting result;
    result.problem =
        QCoreApplication::translate("SiteSetting", "\"%1\" is not a site: %2").arg(text, why);
    return result;
}

// Why host[:port] is refused, naming the part that is wrong.
QString hostPortProblem(QStringView hostPort) {
    if (hostPort.isEmpty())
        return QCoreApplication::translate("SiteSetting", "it names no host.");
    // A bare address such as ::1 has to be caught before the split at the first colon, which would
    // leave an empty host and the misleading message that none is named.
    if (!hostPort.startsWith(u'[') && hostPort.count(u':') > 1 && parseHostName(hostPort).ok())
        return QCoreApplication::translate("SiteSetting",
                                           "an IPv6 address stands in brackets, as in [%1].")
            .arg(hostPort);
    QStringView host = hostPort;
    QStringView port;
    bool hasPort = false;
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close < 0)
            return QCoreApplication::translate("SiteSetting",
                                               "the bracket after the IPv6 address is missing.");
        // In "[::1]:21" the closing bracket is at index 4, so host becomes "::1" and rest ":21".
        host = hostPort.sliced(1, close - 1);
        const QStringView rest = hostPort.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return QCoreApplication::translate("SiteSetting",
                                               "only :port may follow the bracketed address.");
        // Only the bracketed part is parsed here, so that a wrong port gets its own message
        // further down.
        if (!parseHostPort(hostPort.first(close + 1)).ok())
            return QCoreApplication::translate("SiteSetting",
                                               "%1 in brackets is not an IPv6 address.")
                .arg(host);
        hasPort = !rest.isEmpty();
        port = hasPort ? rest.sliced(1) : QStringView();
    } else {
        // The first colon decides: in "host:21:22" the whole "21:22" counts as the port.
        const qsizetype colon = hostPort.indexOf(u':');
        hasPort = colon >= 0;
        host = hasPort ? hostPort.first(colon) : hostPort;
        port = hasPort ? hostPort.sliced(colon + 1) : QStringView();
        // Reached by text such as ":21", which is not empty as a whole.
        if (host.isEmpty())
            return QCoreApplication::translate("SiteSetting", "it names no host.");
        // Comes before the parser's verdict, because the parser's refusal alone would not tell
        // which characters are at fault.
        if (const QString foreign = foreignCharacters(host); !foreign.isEmpty())
            return QCoreApplication::translate(
                       "SiteSetting",
                       "the host \"%1\" holds %2, which no host name has (letters, digits, '-' "
                       "and '.' only).")
                .arg(host, foreign);
        if (!parseHostPort(host).ok())
            return QCoreApplication::translate("SiteSetting",
                                               "\"%1\" is neither a host name nor an IPv4 address.")
                .arg(host);
    }
    // "host" and "host:" both leave port empty; hasPort tells them apart, since only the second is
    // an error.
    if (hasPort && port.isEmpty())
        return QCoreApplication::translate("SiteSetting", "no port follows the colon.");
    if (hasPort && !parsePortNumber(port))
        return QCoreApplication::translate("SiteSetting",
                                           "the port \"%1\" is not a number from 1 to 65535.")
            .arg(port);
    return {};
}

} // namespace

SiteSetting parseSiteSetting(const QString &text) {
    QStringView rest = text;
    if (const qsizetype scheme = rest.indexOf(QLatin1String("://")); scheme >= 0) {
        if (rest.first(scheme).compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0)
            return refused(text,
                           QCoreApplication::translate(
                               "SiteSetting", "it names the scheme %1://, and a site is reached by "
                                              "ftp:// only.")
                               .arg(rest.first(scheme)));
        rest = rest.sliced(scheme + 3);
    }
    // The slash stays with the directory, so "host/" gives "/" while "host" gives an empty
    // directory, which means none was named.
    const qsizetype slash = rest.indexOf(u'/');
    const QStringView hostPort = slash < 0 ? rest : rest.first(slash);
    const QStringView directory = slash < 0 ? QStringView() : rest.sliced(slash);
    if (const QString problem = hostPortProblem(hostPort); !problem.isEmpty())
        return refused(text, problem);
    if (directory.size() > kMaxDirectoryLength)
        return refused(text, QCoreApplication::translate(
                                 "SiteSetting", "its directory is longer than %1 characters.")
                                 .arg(kMaxDirectoryLength));
    SiteSetting result;
    result.hostPort = hostPort.toString();
    result.directory = directory.toString();
    return result;
}
