/*
 * Fills one table of 52 strings from the path of the executable: fixed suffixes first, then paths
 * built from the executable's path with those suffixes, then literal names. computeHostNames
 * depends only on its arguments, so the Windows rules can be applied on another platform. A static
 * initialiser runs it once with the path read from /proc/self/exe and the posix rules, and
 * hostNames hands out that one constant block.
 */
#include "common/core/HostNames.h"

#include "common/core/Text8.h"

#include <climits>
#include <unistd.h>

namespace {

// Index of the last directory-ending character, or -1.
qsizetype lastDirectoryEnd(const QString &path, const PathRules &rules) {
    // An empty path starts at -1, skips the loop and reports "none".
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (rules.directoryEnds.contains(path[i]))
            return i;
    return -1;
}

QString changeExtension(const QString &path, const QString &extension, const PathRules &rules) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot inside a directory name is no extension: in "/opt/a.b/prog" the dot is at 6 and the
    // last '/' at 8, so ".ini" is appended. With neither present both sides are -1, and the suffix
    // is appended too.
    if (dot > lastDirectoryEnd(path, rules))
        return path.left(dot) + extension;
    return path + extension;
}

// Upper/lower case of 8-bit text: only the Latin-1 letters change, so each byte stays a byte.
template <typename Convert> QString mapCase8(QString text, Convert convert) {
    for (QChar &c : text) {
        const char32_t mapped = convert(char32_t(c.unicode()));
        // 'ÿ' (0xFF) has its capital at U+0178, which does not fit a byte, so it stays as it is.
        if (mapped < 0x100)
            c = QChar(static_cast<char16_t>(mapped));
    }
    return text;
}
QString upper8(const QString &text) {
    return mapCase8(text, [](char32_t c) { return QChar::toUpper(c); });
}
QString lower8(const QString &text) {
    return mapCase8(text, [](char32_t c) { return QChar::toLower(c); });
}

} // namespace

HostNameBlock computeHostNames(const QString &exePath, const PathRules &rules) {
    HostNameBlock n;
    n[0] = QStringLiteral(".dbc");
    n[1] = QStringLiteral(".dpc");
    n[2] = QStringLiteral(".pgp");
    n[3] = QStringLiteral(".ini");
    n[4] = QStringLiteral(".bak");
    n[5] = QStringLiteral(".tmp");
    n[6] = QStringLiteral(".org");

    // Folding comes before the derived paths, while the suffixes keep their lower case: under the
    // Windows rules "C:\Mix\Mw.exe" gives ExePath "C:\MIX\MW.EXE", HomeDir "c:\mix\" and IniPath
    // "C:\MIX\MW.ini".
    const QString exe = rules.foldsCase ? upper8(exePath) : exePath;
    const QString home = exe.left(lastDirectoryEnd(exe, rules) + 1);
    n[ExePath] = exe;
    n[HomeDir] = rules.foldsCase ? lower8(home) : home;
    n[DbcPath] = changeExtension(exe, n[0], rules);
    n[DpcPath] = changeExtension(exe, n[1], rules);
    n[11] = QStringLiteral("MixPool");
    n[IniPath] = changeExtension(exe, n[3], rules);
    n[PgpPath] = changeExtension(exe, n[2], rules);
    n[PgpBakPath] = n[PgpPath] + n[4];
    n[PgpTmpPath] = n[PgpPath] + n[5];

    static const char *const literals[] = {
        "UpdateOnSend",
        "Initialization",
        "Nyms",
        "Notes",
        "Messages",
        "Templates",
        "Address Book",
        "Mailboxes",
        "User Data",
        "Mail Queue",
        "Problems Queue",
        "Mailbox Menu",
        "Mailbox Pos",
        "StatsURLs",
        "Http Info",
        "Mixmaster",
        "SmtpLog",
        "Pop3Log",
        "Pop Accounts",
        "Update Sites",
        "MWTemplate_BugReport.txt",
        "BugReport",
        "RandomPool",
        "ClientCfg",
        "exe",
        "unzipping.exe",
        "You got mail!",
        "Sorry, no new mail.",
        "User cancelled retrieve.",
        "Error: retrieve aborted!",
        "mlist.txt",
        "pubring.mix",
        "type2.list",
        "rlist.txt",
        "pubring.asc",
        "-----Begin Mix Key-----",
    };
    // The literals fill entries 16 to 51, so their order is their index; an insertion in the
    // middle would shift each later name.
    static_assert(std::size(literals) == kHostNameCount - 16);
    for (int i = 16; i < kHostNameCount; ++i)
        n[i] = QString::fromLatin1(literals[i - 16]);
    return n;
}

QString runningExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0)
        return {};
    // readlink writes no terminating zero, so the length must go along.
    return fromBytes8(QByteArray(buffer, static_cast<qsizetype>(length)));
}

namespace {
// Computed during static initialisation: before main() in the program, and when the host
// loads the shared library, before any export can be called.
const HostNameBlock g_hostNames = computeHostNames(runningExecutablePath(), PathRules::posix());
} // namespace

const HostNameBlock &hostNames() {
    return g_hostNames;
}
