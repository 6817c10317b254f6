#pragma once

// Whether a form's texts fit their controls at the controls' own fonts, as the form lays
// them out: one-line texts within their width, wrapped texts within their height.

#include <QStringList>

class QWidget;

// Every text of the form that does not fit its control, as
// "<object name> <class>: "<text>" needs <n> px, has <m> px" (a width, or a height for
// wrapped text). Labels, buttons, drop-down entries, header sections, text boxes and the
// placeholder of a text box, shown or not; the session logs, which scroll, are not measured.
QStringList unfittingTexts(QWidget *form);

// The form's controls whose accessible interface does not tell them as the form shows
// them, as "<object name> <class>: <what>": no interface or no role, a role that is not
// the control's kind, a label whose name is not its visible text, a text interface that
// does not give the visible text; and a first focus that is a label or nothing.
QStringList misreadControls(QWidget *form);
