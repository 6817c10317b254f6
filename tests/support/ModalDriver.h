#pragma once

// Drives modal dialogs as a user would. A polling timer asks the current step whether it can
// act on what is shown (the active modal widget); a step that has acted is done and the next
// one is asked. Steps run inside nested modal loops too. A watchdog fails the test and closes
// every dialog when the steps have not completed in time, so no test hangs in a modal loop.

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QListWidget;

class ModalDriver : public QObject {
public:
    struct Step {
        QString what; // names the step in a failure message while it is awaited
        // Called on every poll with the active modal widget (null when none); true once the
        // step is done, false to be asked again on the next poll.
        std::function<bool(QWidget *modal)> attempt;
        // When set, run from the event loop once attempt has returned true. Not inside the
        // poll: a timer does not fire again while its own handler runs, so a nested modal
        // loop opened there (a click that shows a dialog) would stop the later steps.
        std::function<void()> then = {};
    };

    explicit ModalDriver(std::vector<Step> steps, int timeoutMs = 30000);
    ~ModalDriver() override;

    bool finished() const { return next_ >= steps_.size(); }

private:
    void poll();
    QString awaited() const;

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer poller_;
    QTimer watchdog_;
    bool expired_ = false;
};

// A step for a visible modal widget whose class is `className` (compared by name, so that it
// also matches a dialog of the dlopen'ed library). `act` runs inside the poll and returns true
// when done; it must not block (clickOn and pressKey act from the event loop).
ModalDriver::Step on(const char *className, std::function<bool(QWidget *)> act);
// The same, for an action that is done at once.
ModalDriver::Step onDo(const char *className, std::function<void(QWidget *)> act);
// A step that waits until `ready` holds and then runs `act` from the event loop (Step::then).
ModalDriver::Step when(const QString &what, std::function<bool()> ready, std::function<void()> act);

// Ends every open dialog with modal result 2 (the modal ones from the top down).
void closeAllDialogs();

// The modal widget on top, as T (null when another or none is on top).
template <typename T> T *topModal() {
    return qobject_cast<T *>(QApplication::activeModalWidget());
}

// The named child (the dialogs name their controls after their fields).
template <class T> T *part(QWidget *dialog, const char *name) {
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// A left click, as the user gives it. Given from the event loop right after the step, so
// that a step never blocks in the modal loop the click may open.
void clickOn(QAbstractButton *button);
// Clicks the row with this text.
bool clickRow(QListWidget *list, const QString &text);
// A key pressed in the focused widget of the dialog (or the dialog itself); given from the
// event loop like clickOn.
void pressKey(QWidget *dialog, Qt::Key key);
// The rows of a list widget.
QStringList rowsOf(const QListWidget *list);
// The rows of a list widget whose characters do not stand in the columns of its font, each
// one space's advance wide, as the user sees them; empty when the columns line up.
QStringList rowsOutOfColumns(const QListWidget *list);
