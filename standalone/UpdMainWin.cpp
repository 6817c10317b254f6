/*
 * Runs the updater from a window that stays hidden: the constructor starts a timer, its first tick
 * runs the dialog modally, and the close that follows stops the event loop with exit code 0.
 */
#include "standalone/UpdMainWin.h"

#include "common/formkit/ErrorBox.h"
#include "common/formkit/FormKit.h"
#include "common/formkit/WindowHelpers.h"
#include "standalone/UPDateDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

namespace standalone {

TUpdMain::TUpdMain(QWidget *parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("UpdMain"));
    // Never shown, so these stay its bounds: the dialog is centred over this rectangle.
    setGeometry(290, 218, 435, 300);
    setFont(sansFont(11));

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, guarded(this, &TUpdMain::Timer1Timer));
    Timer1->start();
}

void TUpdMain::Timer1Timer() {
    // Must come before exec(): the dialog's nested event loop would deliver further 100 ms ticks
    // and open more dialogs.
    Timer1->stop();
    auto *dialog = new TUPDateMwDlg(this);
    UPDateMwDlg = dialog;
    CenterForm(dialog, this);
    dialog->exec();
    UPDateMwDlg = nullptr;
    delete dialog;
    close();
}

void TUpdMain::closeEvent(QCloseEvent *event) {
    event->accept();
    QCoreApplication::exit(0);
}

} // namespace standalone
