#pragma once

// The utility unit's window helpers: placing a form over another and the beep. They need
// Qt Widgets, so they live in the form kit; the rest of the unit (UPDutil.h) needs Qt Core
// only.

#include <QtGlobal>

#include <functional>

class QWidget;

// Moves `form` to the centre of `over` (outer geometry): Top first, then Left.
void CenterForm(QWidget *form, const QWidget *over);

// Sound types of PlayBeep.
inline constexpr quint16 MB_OK = 0;
inline constexpr quint16 MB_ICONHAND = 16;

// True from load time; PlayBeep sounds nothing while it is false.
extern bool BeepEnabled;

// Sounds the platform's beep for the given sound type while beeps are enabled. Every beep
// goes through here; an observer, when one is set, is told the sound type first.
void PlayBeep(quint16 soundType);
using BeepObserver = std::function<void(quint16 soundType)>;
void SetBeepObserver(BeepObserver observer);
