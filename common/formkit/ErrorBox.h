#pragma once

// The one place where an error raised inside an event handler is caught and shown to the
// user: the standard message box (error icon, the message as plain text). No exception may
// cross Qt's event loop, so every handler of every form is connected through guarded(),
// whether to a signal, a timer or one of a component's event properties, and runs its body
// through runGuarded. Elsewhere errors travel as values (SysResult); an MwError is raised
// only for what the system reports to the user this way, and nobody else catches it but a
// boundary that says why (CONTRIBUTING.md, "Results and errors").

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

void showErrorBox(QWidget *parent, const QString &message);

// Runs body; an exception it raises is shown with showErrorBox and swallowed.
// Returns false when body raised.
bool runGuarded(QWidget *parent, const std::function<void()> &body);

// The form's handler, run through runGuarded with the form as the error box's parent: the
// callable to connect in place of the handler itself.
template <class Form, class... Args> auto guarded(Form *form, void (Form::*handler)(Args...)) {
    return [form, handler](Args... args) {
        runGuarded(form, [&] { (form->*handler)(std::forward<Args>(args)...); });
    };
}

// The same for a handler without arguments written in place (a lambda).
template <class Handler>
requires std::is_invocable_v<Handler>
auto guarded(QWidget *form, Handler handler) {
    return [form, handler] {
        runGuarded(form, handler);
    };
}
