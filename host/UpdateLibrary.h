#pragma once

// The host's binding to the update library: loads libMWupd.so at run time and calls its
// export MarblewingUpdate with the host's main window.

#include <QString>
#include <QWidget>

class UpdateLibrary {
public:
    // Loads the library at `path`; an empty path means defaultLibraryPath().
    explicit UpdateLibrary(const QString &path = QString());
    ~UpdateLibrary();
    UpdateLibrary(const UpdateLibrary &) = delete;
    UpdateLibrary &operator=(const UpdateLibrary &) = delete;

    bool isLoaded() const { return entry_ != nullptr; }
    // Why loading or binding failed.
    const QString &errorText() const { return error_; }

    // The file the library was loaded from, as the dynamic loader found it.
    QString loadedFile() const;

    // Shows the update wizard over mainWindow; returns when it has closed.
    void update(QWidget *mainWindow) const;

    // libMWupd.so next to the executable (where the build puts it), else in the installed
    // library directory relative to the executable's (lib/<multiarch>/marblewing from
    // libexec/marblewing), when it is there; else the bare name, for the dynamic loader's
    // search.
    static QString defaultLibraryPath();

private:
    using Entry = void (*)(QWidget *hostForm, WId hostWindow);
    void *handle_ = nullptr;
    Entry entry_ = nullptr;
    QString error_;
};
