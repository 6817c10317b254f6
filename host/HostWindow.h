#pragma once

// The host's main window: an "Update..." command that hands the window to the update
// library.

#include <QMainWindow>

class UpdateLibrary;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(const UpdateLibrary &library, QWidget *parent = nullptr);

    QAction *updateAction() const { return updateAction_; }
    // The "Update..." command.
    void runUpdate();

private:
    const UpdateLibrary &library_;
    QAction *updateAction_;
};
