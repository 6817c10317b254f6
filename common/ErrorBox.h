#pragma once

// The one place where an error raised inside an event handler is shown to the user: the
// standard message box (error icon, the message as plain text). No exception may cross
// Qt's event loop, so handlers run their body through runGuarded.

#include <QString>
#include <functional>

class QWidget;

void showErrorBox(QWidget *parent, const QString &message);

// Runs body; an exception it raises is shown with showErrorBox and swallowed.
// Returns false when body raised.
bool runGuarded(QWidget *parent, const std::function<void()> &body);
