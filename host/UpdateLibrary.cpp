/*
 * Loads a shared library in the constructor, looks up one entry point in it and forwards update
 * requests there. If either step fails, the entry pointer stays null and the loader's message is
 * kept; loadedFile and update test that pointer first.
 */
#include "host/UpdateLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
const char *const kLibraryName = "libMWupd.so";
const char *const kEntryName = "MarblewingUpdate";
} // namespace

UpdateLibrary::UpdateLibrary(const QString &path) {
    const QByteArray file = QFile::encodeName(path.isEmpty() ? defaultLibraryPath() : path);
    // Kept mapped until the process ends: Qt may still hold pointers into the library's
    // code (meta objects, fonts) after the last call.
    handle_ = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        error_ = QString::fromLocal8Bit(::dlerror());
        return;
    }
    // A failed lookup leaves the handle set, so the destructor still closes it while isLoaded
    // reports false.
    entry_ = reinterpret_cast<Entry>(::dlsym(handle_, kEntryName));
    if (entry_ == nullptr)
        error_ = QString::fromLocal8Bit(::dlerror());
}

UpdateLibrary::~UpdateLibrary() {
    if (handle_ != nullptr)
        ::dlclose(handle_);
}

QString UpdateLibrary::loadedFile() const {
    Dl_info info{};
    if (entry_ == nullptr || ::dladdr(reinterpret_cast<void *>(entry_), &info) == 0 ||
        info.dli_fname == nullptr)
        return QString();
    // Symbolic links are resolved; a file that no longer exists gives an empty string.
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
}

void UpdateLibrary::update(QWidget *mainWindow) const {
    if (entry_ != nullptr)
        entry_(mainWindow, mainWindow->winId());
}

QString UpdateLibrary::defaultLibraryPath() {
    const QString programDir = QCoreApplication::applicationDirPath();
    for (const QString &dir :
         {programDir, programDir + QLatin1String("/" MW_HOST_TO_LIBRARY_DIR)}) {
        const QString file = dir + u'/' + QLatin1String(kLibraryName);
        if (QFileInfo::exists(file))
            return QDir::cleanPath(file);
    }
    // With no slash in the name, dlopen searches the loader's library paths.
    return QString::fromLatin1(kLibraryName);
}
