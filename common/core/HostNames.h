#pragma once

// The host's block of 52 product-wide names. Computed once when the deliverable starts (for
// the shared library: when it is loaded) and read-only afterwards. The updater itself reads
// only HomeDir.

#include <QString>

#include <array>

inline constexpr int kHostNameCount = 52;

enum HostNameIndex {
    ExePath = 7,
    HomeDir = 8,
    DbcPath = 9,
    DpcPath = 10,
    IniPath = 12,
    PgpPath = 13,
    PgpBakPath = 14,
    PgpTmpPath = 15,
};

using HostNameBlock = std::array<QString, kHostNameCount>;

// How a platform spells paths: which characters end a directory part, and whether the
// platform folds letter case (Windows names ExePath in upper case and HomeDir in lower case;
// on Linux a real path keeps its case, or it would name a file that does not exist).
struct PathRules {
    QString directoryEnds;
    bool foldsCase;

    static PathRules windows() { return {QStringLiteral("\\:"), true}; }
    static PathRules posix() { return {QStringLiteral("/"), false}; }
};

// The whole block for an executable at exePath under the given path rules.
HostNameBlock computeHostNames(const QString &exePath, const PathRules &rules);

// The running process's executable, as /proc/self/exe names it (8-bit text).
QString runningExecutablePath();

// The block of this process, computed at start-up.
const HostNameBlock &hostNames();

// The home directory (entry 8): the running executable's directory, ending in '/'.
inline const QString &homeDir() {
    return hostNames()[HomeDir];
}
