/*
 * Centres one form over another and sounds the beep, telling a single process-wide observer first.
 */
#include "common/formkit/WindowHelpers.h"

#include <QApplication>
#include <QWidget>

void CenterForm(QWidget *form, const QWidget *over) {
    const QRect target = over->frameGeometry();
    const QRect own = form->frameGeometry();
    // Adding the target's top gives a screen position: a target 600 high at 100 and a form 200
    // high give 200 + 100 = 300.
    const int top = (target.height() - own.height()) / 2 + target.top();
    form->move(form->frameGeometry().left(), top);
    const int left = (target.width() - own.width()) / 2 + target.left();
    form->move(left, form->frameGeometry().top());
}

bool BeepEnabled = true;

namespace {
BeepObserver &beepObserver() {
    static BeepObserver observer;
    return observer;
}
} // namespace

void SetBeepObserver(BeepObserver observer) {
    beepObserver() = std::move(observer);
}

void PlayBeep(quint16 soundType) {
    if (!BeepEnabled)
        return;
    if (beepObserver())
        beepObserver()(soundType);
    // Without a QApplication nothing sounds, though the observer has been told.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}
