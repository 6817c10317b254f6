#pragma once

// Drives modal dialogs as a user would. Each step waits until the active modal widget is
// the one it expects and then acts on it; a watchdog fails the test and closes every modal
// dialog when the steps have not completed in time, so no test hangs in a modal loop.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QListWidget;

class ModalDriver : public QObject {
public:
    // Called with the active modal widget (never null); true when the step is done,
    // false to be asked again on the next poll.
    using Step = std::function<bool(QWidget *modal)>;

    explicit ModalDriver(std::vector<Step> steps, int timeoutMs = 30000);
    ~ModalDriver() override;

    bool finished() const { return next_ >= steps_.size(); }

private:
    void poll();
    void closeModalWidgets();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer poller_;
    QTimer watchdog_;
    bool expired_ = false;
};

// A step for a modal widget whose class is `className` (compared by name, so that it also
// matches a dialog of the dlopen'ed library). `act` returns true when done.
ModalDriver::Step on(const char *className, std::function<bool(QWidget *)> act);
// The same, for an action that is done at once.
ModalDriver::Step onDo(const char *className, std::function<void(QWidget *)> act);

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
