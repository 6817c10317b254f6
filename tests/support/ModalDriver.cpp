/*
 * Works through a list of steps from a 20 ms timer, which also fires inside nested modal loops.
 * poll offers the active modal widget to the current step and moves on when the step reports
 * success; on, onDo and when build such steps. The watchdog turns the driver from acting to
 * closing: once expired_ is set, each poll closes dialogs instead of asking a step. The event loop
 * has to run for any of this to happen.
 */
#include "tests/support/ModalDriver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFontMetricsF>
#include <QListWidget>
#include <QTest>

#include <cmath>
#include <gtest/gtest.h>

ModalDriver::ModalDriver(std::vector<Step> steps, int timeoutMs)
    : steps_(std::move(steps)) {
    connect(&poller_, &QTimer::timeout, this, &ModalDriver::poll);
    poller_.start(20);
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        if (finished())
            return;
        // Set before the poll below, so that this poll already closes the dialogs. The poller
        // keeps running, so a dialog opened later by the unwinding test is closed too.
        expired_ = true;
        ADD_FAILURE() << "timed out waiting for " << awaited().toStdString();
        poll();
    });
    watchdog_.start(timeoutMs);
}

ModalDriver::~ModalDriver() {
    // A timeout has already been reported by the watchdog, so it is not reported a second time
    // here.
    EXPECT_TRUE(finished() || expired_) << "ended before " << awaited().toStdString();
}

QString ModalDriver::awaited() const {
    if (finished())
        return QString();
    // next_ counts from 0: with next_ at 1 and three steps this reads "step 2 of 3".
    return QStringLiteral("step %1 of %2 (%3)")
        .arg(next_ + 1)
        .arg(steps_.size())
        .arg(steps_[next_].what);
}

// At most one step completes in a poll, so the next step sees the widget that is on top by then.
void ModalDriver::poll() {
    if (expired_) {
        closeAllDialogs();
        return;
    }
    if (finished() || !steps_[next_].attempt(QApplication::activeModalWidget()))
        return;
    // The action is only posted here, so next_ has moved on before it runs, and the following step
    // can deal with a dialog the action opens.
    if (const std::function<void()> &then = steps_[next_].then)
        QTimer::singleShot(0, this, then);
    ++next_;
}

// The step keeps the className pointer, not a copy of the text, so the text must outlive the step,
// as a string literal does. act is called only with a visible widget, never with null.
ModalDriver::Step on(const char *className, std::function<bool(QWidget *)> act) {
    return {QString::fromLatin1(className), [className, act = std::move(act)](QWidget *modal) {
                return modal != nullptr && modal->isVisible() &&
                       qstrcmp(modal->metaObject()->className(), className) == 0 && act(modal);
            }};
}

ModalDriver::Step onDo(const char *className, std::function<void(QWidget *)> act) {
    return on(className, [act = std::move(act)](QWidget *modal) {
        act(modal);
        return true;
    });
}

ModalDriver::Step when(const QString &what, std::function<bool()> ready,
                       std::function<void()> act) {
    return {what, [ready = std::move(ready)](QWidget *) { return ready(); }, std::move(act)};
}

void closeAllDialogs() {
    // The limit keeps a widget that refuses to close from holding the loop forever.
    for (int i = 0; i < 10; ++i) {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(top))
            dialog->done(2);
        else
            top->close();
    }
    // Dialogs that are not modal are missed by the loop above, so the top-level widgets are gone
    // through as well.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->done(2);
}

void clickOn(QAbstractButton *button) {
    ASSERT_NE(button, nullptr);
    // With the button as context, the click is dropped if the button is destroyed first.
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

bool clickRow(QListWidget *list, const QString &text) {
    const QList<QListWidgetItem *> items = list->findItems(text, Qt::MatchExactly);
    // No match and several matches both give false, since the row meant would be unclear.
    if (items.size() != 1)
        return false;
    // The click goes to a point in the viewport, so the row has to be scrolled into view before
    // its rectangle is taken.
    list->scrollToItem(items.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(items.first()).center());
    return items.first()->isSelected();
}

void pressKey(QWidget *dialog, Qt::Key key) {
    QTimer::singleShot(0, dialog, [dialog, key] {
        // Focus is looked up when the key is sent, as it may have moved since the call.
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

QStringList rowsOutOfColumns(const QListWidget *list) {
    const QFontMetricsF metrics(list->font());
    const qreal column = metrics.horizontalAdvance(u' ');
    QStringList out;
    for (const QString &row : rowsOf(list)) {
        // Every character ends where its column ends: the next one starts on the grid.
        for (qsizetype n = 1; n <= row.size(); ++n) {
            // Prefixes are measured rather than single characters, so that small differences add
            // up: with a column of 8 and characters 8.2 wide, the third prefix is 24.6 against 24,
            // and the row is reported.
            if (column <= 0 ||
                std::abs(metrics.horizontalAdvance(row.left(n)) - n * column) > 0.5) {
                out.append(row);
                break;
            }
        }
    }
    return out;
}
