#pragma once

// What the tests on a real X server need beyond Qt: window titles as the X server holds
// them, and input that goes through the X server's queue the way a user's does (XTEST,
// through xdotool), so that it waits there while the code under test blocks.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace xserver {

// True when the application runs on the xcb platform (the tests skip otherwise).
bool available();

// The window's title as the X server has it (_NET_WM_NAME).
QString windowTitle(const QWidget *window);

// A mapped top-level window of the display, of any client.
struct TopLevel {
    QString title;
    QRect geometry;
    QString wmClass; // the class part of WM_CLASS
    bool hasIcon;    // _NET_WM_ICON is set
};
QList<TopLevel> topLevels();
QStringList topLevelTitles();

// A key pressed and released, named as X names it ("Return", "space", "Escape").
void pressKey(const char *keysym);
// A click of the left button at a point of the screen.
void clickAt(QPoint global);

// Pointer input run by xdotool while the application goes on: the X server queues it for
// the application as it does a user's.
class PointerInput : public QObject {
public:
    // Two clicks of the left button at a point of the screen, `delayMs` apart.
    static std::unique_ptr<PointerInput> doubleClick(QPoint global, int delayMs);
    ~PointerInput() override;

    // True once xdotool has given all of it to the X server.
    bool given() const { return tool_.state() == QProcess::NotRunning; }
    // Moves the pointer to `global` after everything given so far; delivered() is true once
    // the application has seen it arrive there, and so has seen all input given before.
    void markEnd(QPoint global);
    bool delivered() const { return delivered_; }

private:
    explicit PointerInput(const QStringList &arguments);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QProcess tool_;
    QProcess marker_;
    QPoint end_{-1, -1};
    bool delivered_ = false;
};

// True once `window` is the active window (with the X input focus); asks for it if not.
bool takesInput(QWidget *window);

} // namespace xserver
