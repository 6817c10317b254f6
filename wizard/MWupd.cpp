// The library's one export: the host asks for an update, and the wizard runs over its main
// window until the user finishes or cancels it.

#include "common/core/Translations.h"
#include "common/formkit/ErrorBox.h"
#include "common/formkit/WindowHelpers.h"
#include "wizard/UPDateDlg.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>

namespace {

// The directory this library was loaded from.
QString libraryDir() {
    static const char anchor = 0;
    Dl_info info{};
    if (::dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void MarblewingUpdate(QWidget *hostForm,
                                                                        WId hostWindow) {
    // The wizard is parented to the host's main window, which makes it a transient child of
    // the host's window: the window id needs no further adoption on this platform.
    Q_UNUSED(hostWindow);
    // The library needs the host's application object and its main window; it never
    // creates the one nor frees the other.
    if (hostForm == nullptr ||
        qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    // The wizard's texts in the language of the host's locale (the system's, unless the host
    // chose another), installed into the host's application only for this call.
    const InstalledTranslations translations(
        textLocale(), translationDirs(libraryDir(), QStringLiteral(MW_TO_TRANSLATIONS)));
    // Nothing may be thrown across the C boundary or the host's event loop.
    runGuarded(hostForm, [hostForm] {
        wizard::TUPDateMwDlg dialog(hostForm);
        CenterForm(&dialog, hostForm);
        dialog.HostForm = hostForm;
        dialog.exec();
    });
}
