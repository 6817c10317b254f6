/*
 * Builds the main window from a centred label and a File menu whose update command passes the
 * window itself to the library object.
 */
#include "host/HostWindow.h"

#include "host/UpdateLibrary.h"

#include <QLabel>
#include <QMenuBar>

// The library is kept by reference, so it must outlive this window.
HostWindow::HostWindow(const UpdateLibrary &library, QWidget *parent)
    : QMainWindow(parent)
    , library_(library) {
    setWindowTitle(QStringLiteral("Marblewing"));
    resize(640, 420);
    auto *text = new QLabel(tr("Marblewing host"), this);
    text->setAlignment(Qt::AlignCenter);
    setCentralWidget(text);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    updateAction_ = file->addAction(tr("&Update..."), this, &HostWindow::runUpdate);
    file->addAction(tr("&Quit"), this, &QWidget::close);
}

void HostWindow::runUpdate() {
    library_.update(this);
}
