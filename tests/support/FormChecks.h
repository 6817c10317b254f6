#pragma once

// What a form offers people who do not see it the way its designer did: texts that read on
// their background in any palette, and a name for everything a screen reader reaches.

#include <QPalette>
#include <QString>
#include <QStringList>

class QWidget;

// How the checks name a control: "<object name> <class>".
QString formControlName(const QWidget *widget);

// Whether the widget is one of the form's own controls: Qt's own parts of a composite control
// (scroll bars, viewports, a drop-down's popup) are not.
bool isFormControl(const QWidget *widget, const QWidget *form);

// A dark palette, as a dark desktop theme gives it (light text on dark grey).
QPalette darkPalette();

// The form's texts whose colour stands against their background at less than 4.5:1, each
// as "<object name> <class>: <ratio>". Labels, text boxes, lists, drop-down lists, buttons
// and headers, shown or not, in
// their enabled colours.
QStringList unreadableTexts(QWidget *form);

// The form's labels and controls that take the focus whose accessible name is empty, each
// as "<object name> <class>".
QStringList unnamedControls(QWidget *form);
