#pragma once

// Small pieces the program's forms share: modal results and the way their controls are made.

#include <QFont>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

namespace standalone {

// Modal results of the program's dialogs.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// A push button at a fixed place that answers Enter only when it is made the default button.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QRect &placement);

// `base` at the given pixel height (the forms give their font heights in pixels).
QFont pixelFont(const QFont &base, int pixels);

} // namespace standalone
