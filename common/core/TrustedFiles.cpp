/*
 * Reads a file through the descriptor that a checked directory walk opened, so the content comes
 * from the very file that was checked.
 */
#include "common/core/TrustedFiles.h"

#include "common/core/DirectoryWalk.h"
#include "common/core/LocalFiles.h"
#include "common/core/Text8.h"

namespace TrustedFiles {

SysValue<QByteArray> read(const QString &path, qsizetype maxBytes) {
    DirectoryWalk::Options options;
    options.end = DirectoryWalk::End::TrustedFile;
    QString home = fromBytes8(qgetenv("HOME"));
    while (home.size() > 1 && home.endsWith(u'/'))
        home.chop(1);
    // The added slash keeps a home of /home/a from matching /home/ab/x.
    if (home.startsWith(u'/') && home != u"/" && path.startsWith(home + u'/'))
        options.top = home;
    const SysValue<SharedFd> file = DirectoryWalk::open(path, options);
    if (!file)
        return file.result();
    return LocalFiles::readOpenFile(file->get(), path, maxBytes);
}

} // namespace TrustedFiles
