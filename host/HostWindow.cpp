#include "host/HostWindow.h"

#include "host/UpdateLibrary.h"

#include <QLabel>
#include <QMenuBar>

HostWindow::HostWindow(const UpdateLibrary &library, QWidget *parent)
    : QMainWindow(parent)
    , library_(library) {
    setWindowTitle(QStringLiteral("Marblewing"));
    resize(640, 420);
    auto *text = new QLabel(QStringLiteral("Marblewing host"), this);
    text->setAlignment(Qt::AlignCenter);
    setCentralWidget(text);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    updateAction_ = file->addAction(QStringLiteral("&Update..."), this, &HostWindow::runUpdate);
    file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
}

void HostWindow::runUpdate() {
    library_.update(this);
}
