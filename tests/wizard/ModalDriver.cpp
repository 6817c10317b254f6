/*
 * Runs a list of steps against the active modal widget, from timers that tick inside the modal
 * loop in which the test is blocked. poll() offers that widget to the step at next_ and moves on
 * when the step returns true; on() and onDo() build steps that check the widget's class first.
 * clickOn() and pressKey() only post their input, so a step returns before it takes effect.
 */
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

ModalDriver::ModalDriver(std::vector<Step> steps, int timeoutMs)
    : steps_(std::move(steps)) {
    connect(&poller_, &QTimer::timeout, this, &ModalDriver::poll);
    poller_.start(20);
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        // expired_ stays set, so each later poll closes the modal widget then active, and nested
        // dialogs end one after another.
        expired_ = true;
        poll();
    });
    watchdog_.start(timeoutMs);
}

ModalDriver::~ModalDriver() {
    EXPECT_TRUE(finished()) << "stopped at step " << next_ + 1 << " of " << steps_.size();
}

void ModalDriver::poll() {
    if (expired_) {
        closeModalWidgets();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr || finished() || !modal->isVisible())
        return;
    // next_ moves only after the step has returned, so an act must not enter a modal loop itself.
    if (steps_[next_](modal))
        ++next_;
}

void ModalDriver::closeModalWidgets() {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal == nullptr)
        return;
    ADD_FAILURE() << "modal " << modal->metaObject()->className() << " still open at step "
                  << next_ + 1 << " of " << steps_.size() << "; closing it";
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->done(2);
    else
        modal->close();
}

ModalDriver::Step on(const char *className, std::function<bool(QWidget *)> act) {
    return [className, act = std::move(act)](QWidget *modal) {
        return qstrcmp(modal->metaObject()->className(), className) == 0 && act(modal);
    };
}

ModalDriver::Step onDo(const char *className, std::function<void(QWidget *)> act) {
    return on(className, [act = std::move(act)](QWidget *modal) {
        act(modal);
        return true;
    });
}

void clickOn(QAbstractButton *button) {
    ASSERT_NE(button, nullptr);
    // With the button as context, the click is dropped if the button is destroyed first.
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

bool clickRow(QListWidget *list, const QString &text) {
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    if (items.size() != 1)
        return false;
    // The row's rectangle lies inside the viewport only once the row is scrolled into view.
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(items.first()).center());
    return items.first()->isSelected();
}

void pressKey(QWidget *dialog, Qt::Key key) {
    QTimer::singleShot(0, dialog, [dialog, key] {
        QWidget *focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr && dialog->isAncestorOf(focused) ? focused : dialog,
                        key);
    });
}

QStringList rowsOf(const QListWidget *list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}
