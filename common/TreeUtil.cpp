/*
 * Matches names against file masks, lists a folder's matching entries and deletes directory trees.
 * FindFiles splits the mask into folder and pattern, then filters the folder's names by attributes
 * and by MatchesFileMask, which first translates the mask into special elements and then matches
 * recursively. RemoveTree clears a tree from the bottom up. Both work through an open directory
 * descriptor and look names up relative to it, so it has to stay open until the last name is dealt
 * with.
 */
#include "TreeUtil.h"

#include "LocalFiles.h"
#include "PathUtil.h"
#include "Text8.h"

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
    // The next character is read from the untouched pattern, not from the partly translated copy.
    // "*.*" becomes kDosStar, kDosDot and a plain '*', and so matches "README", which has no dot.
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

bool matchFrom(const QString &p, qsizetype pi, const QString &n, qsizetype ni) {
    if (pi == p.size())
        return ni == n.size();
    const char16_t c = p[pi].unicode();
    switch (c) {
    case u'*':
        for (qsizetype k = ni; k <= n.size(); ++k)
            if (matchFrom(p, pi + 1, n, k))
                return true;
        return false;
    case kDosStar: {
        const qsizetype lastDot = n.lastIndexOf(u'.');
        // In "a.b.c" the mask "*.c" may run up to index 3, the last dot. With no dot at or after
        // ni, the end of the name is the limit.
        const qsizetype limit = lastDot >= ni ? lastDot : n.size();
        for (qsizetype k = ni; k <= limit; ++k)
            if (matchFrom(p, pi + 1, n, k))
                return true;
        return false;
    }
    case kDosQm:
        if (ni == n.size() || n[ni] == u'.') {
            qsizetype next = pi;
            while (next < p.size() && p[next].unicode() == kDosQm)
                ++next;
            return matchFrom(p, next, n, ni);
        }
        return matchFrom(p, pi + 1, n, ni + 1);
    case kDosDot:
        if (ni == n.size())
            return matchFrom(p, pi + 1, n, ni);
        return n[ni] == u'.' && matchFrom(p, pi + 1, n, ni + 1);
    default:
        return ni < n.size() && n[ni] == p[pi] && matchFrom(p, pi + 1, n, ni + 1);
    }
}

bool isDotOrDotDot(const char *name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The names in an open directory, "." and ".." left out.
std::vector<QByteArray> entryNames(int dirFd) {
    std::vector<QByteArray> names;
    // closedir also closes the descriptor it works on, so a duplicate is used and dirFd stays open
    // for the caller. The duplicate shares its read position with dirFd, hence the rewind.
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
        // O_NOFOLLOW makes the open fail if a link has taken the name since it was sorted as a
        // directory.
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
    // A link is judged by its target or, if the target is missing, by the link itself.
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

bool MatchesFileMask(const QString &name, const QString &pattern) {
    return matchFrom(translateMask(pattern), 0, name, 0);
}

bool RemoveTree(QString &dir) {
    if (dir.isEmpty() || !LocalFiles::directoryExists(dir))
        return false;
    // The caller's string is changed too and ends in a slash from here on.
    dir = AddBackslash(dir);
    QString path = dir;
    // With a slash at the end lstat would follow a link to a directory, and the link check below
    // would miss it.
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
    // rmdir fails on a directory that is not empty, so anything left behind above makes the result
    // false.
    return ::rmdir(name.constData()) == 0;
}

qint32 FindFiles(QStringList *lines, const QString &mask, qint32 attributes) {
    if (lines)
        lines->clear();
    const QString folder = LocalFiles::directoryPart(mask);
    const QString pattern = LocalFiles::namePart(mask);
    // Of these four attributes, the ones not asked for shut an entry out. With attributes 0,
    // hidden names and directories are left out; read-only is not among the four and excludes
    // nothing.
    const qint32 excluded = ~attributes & (faHidden | faSysFile | faVolumeID | faDirectory);

    QStringList found;
    // Only the open uses "."; results keep the empty prefix, so "*.txt" gives "a.txt".
    const QByteArray folderName = folder.isEmpty() ? QByteArray(".") : toBytes8(folder);
    const int fd = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        std::vector<QByteArray> names = entryNames(fd);
        std::sort(names.begin(), names.end());
        for (const QByteArray &name : names) {
            if ((attributesAt(fd, name.constData()) & excluded) == 0 &&
                MatchesFileMask(fromBytes8(name), pattern))
                found.append(folder + fromBytes8(name));
        }
        ::close(fd);
    }
    if (lines)
        *lines = found;
    return static_cast<qint32>(found.size());
}
