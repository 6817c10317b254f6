#include "common/utility/TreeUtil.h"

#include "common/core/LocalFiles.h"
#include "common/core/Text8.h"
#include "common/utility/PathUtil.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Pattern elements after the classic translation of a file mask.
enum : char16_t {
    kDosStar = 0xE000, // '*' before a '.': any run up to the name's last '.'
    kDosQm = 0xE001,   // '?': one character, or none at a '.' or the end of the name
    kDosDot = 0xE002,  // '.' before '?', '*' or the end: a '.' or the end of the name
};

QString translateMask(const QString &pattern) {
    QString translated = pattern;
    for (qsizetype i = 0; i < translated.size(); ++i) {
        const QChar next = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
        if (pattern[i] == u'?')
            translated[i] = QChar(kDosQm);
        else if (pattern[i] == u'.' && (next.isNull() || next == u'?' || next == u'*'))
            translated[i] = QChar(kDosDot);
        else if (pattern[i] == u'*' && next == u'.')
            translated[i] = QChar(kDosStar);
    }
    return translated;
}

// Matches the translated pattern against the name by walking the pattern once and keeping
// the set of name positions reachable after each element, so the time is proportional to
// name x pattern for every pattern (a backtracking matcher is exponential in the stars).
bool matchTranslated(const QString &p, const QString &n) {
    const qsizetype size = n.size();
    const qsizetype lastDot = n.lastIndexOf(u'.');
    std::vector<char> reach(static_cast<size_t>(size + 1), 0);
    std::vector<char> next(reach.size(), 0);
    reach[0] = 1;
    for (qsizetype pi = 0; pi < p.size(); ++pi) {
        std::fill(next.begin(), next.end(), 0);
        const char16_t c = p[pi].unicode();
        if (c == u'*') {
            // Any run: every position from the first reachable one on.
            bool open = false;
            for (qsizetype ni = 0; ni <= size; ++ni) {
                open = open || reach[ni];
                next[ni] = open;
            }
        } else if (c == kDosStar) {
            // Any run up to the name's last '.' from a position before it; from a position
            // past it (or in a name without a '.') any run to the end.
            bool beforeDot = false;
            bool afterDot = false;
            for (qsizetype ni = 0; ni <= size; ++ni) {
                if (ni <= lastDot) {
                    beforeDot = beforeDot || reach[ni];
                    next[ni] = beforeDot;
                } else {
                    afterDot = afterDot || reach[ni];
                    next[ni] = afterDot;
                }
            }
        } else {
            for (qsizetype ni = 0; ni <= size; ++ni) {
                if (!reach[ni])
                    continue;
                const bool atEnd = ni == size;
                if (c == kDosQm) {
                    next[atEnd || n[ni] == u'.' ? ni : ni + 1] = 1;
                } else if (c == kDosDot) {
                    if (atEnd)
                        next[ni] = 1;
                    else if (n[ni] == u'.')
                        next[ni + 1] = 1;
                } else if (!atEnd && n[ni] == p[pi]) {
                    next[ni + 1] = 1;
                }
            }
        }
        reach.swap(next);
    }
    return reach[static_cast<size_t>(size)] != 0;
}

bool isDotOrDotDot(const char *name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The names in an open directory, "." and ".." left out.
std::vector<QByteArray> entryNames(int dirFd) {
    std::vector<QByteArray> names;
    const int own = ::dup(dirFd);
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isDotOrDotDot(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

bool isRealDirectoryAt(int dirFd, const char *name) {
    struct stat st {};
    return ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Empties the open directory: its subdirectories (real ones, never links) first, then
// everything else; failures leave entries behind and are seen when the parent is removed.
void removeContents(int dirFd) {
    std::vector<QByteArray> subdirectories;
    std::vector<QByteArray> files;
    for (QByteArray &name : entryNames(dirFd))
        (isRealDirectoryAt(dirFd, name.constData()) ? subdirectories : files)
            .push_back(std::move(name));
    for (const QByteArray &name : subdirectories) {
        const int fd =
            ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            removeContents(fd);
            ::close(fd);
        }
        ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR);
    }
    for (const QByteArray &name : files)
        ::unlinkat(dirFd, name.constData(), 0);
}

qint32 attributesAt(int dirFd, const char *name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, 0) != 0 &&
        ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    qint32 attributes = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if (name[0] == '.')
        attributes |= faHidden;
    if (::faccessat(dirFd, name, W_OK, AT_EACCESS) != 0)
        attributes |= faReadOnly;
    return attributes;
}

} // namespace

bool matchesFileMask(const QString &name, const QString &pattern) {
    return matchTranslated(translateMask(pattern), name);
}

bool RemoveTree(QString &dir) {
    if (dir.isEmpty() || !LocalFiles::directoryExists(dir))
        return false;
    dir = AddBackslash(dir);
    QString path = dir;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QByteArray name = toBytes8(path);

    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return ::unlink(name.constData()) == 0; // the link goes, never what it points to
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        removeContents(fd);
        ::close(fd);
    }
    return ::rmdir(name.constData()) == 0;
}

qint32 FindFiles(QStringList *lines, const QString &mask, qint32 attributes) {
    if (lines)
        lines->clear();
    const QString folder = LocalFiles::directoryPart(mask);
    const QString pattern = LocalFiles::namePart(mask);
    const qint32 excluded = ~attributes & (faHidden | faSysFile | faVolumeID | faDirectory);

    QStringList found;
    const QByteArray folderName = folder.isEmpty() ? QByteArray(".") : toBytes8(folder);
    const int fd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        std::vector<QByteArray> names = entryNames(fd);
        std::sort(names.begin(), names.end());
        for (const QByteArray &name : names) {
            if ((attributesAt(fd, name.constData()) & excluded) == 0 &&
                matchesFileMask(fromBytes8(name), pattern))
                found.append(folder + fromBytes8(name));
        }
        ::close(fd);
    }
    if (lines)
        *lines = found;
    return static_cast<qint32>(found.size());
}
