#pragma once

// What the system's forms share: modal results, the dialog frame, fonts by pixel height
// with the nearest installed face, fixed-place buttons, and the way Esc and the close box
// end a modal dialog.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPalette>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// Modal results of the system's dialogs (QDialog's Rejected, 0, is never used).
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// A dialog border: title bar with the system menu and the close box only.
Qt::WindowFlags dialogBorderFlags();

// A face by name and kind at a pixel height; the nearest installed face stands in for it.
QFont faceFont(const QString &family, QFont::StyleHint hint, int pixelSize);
// The forms' sans-serif face.
QFont sansFont(int pixelSize);
// A fixed-pitch face, so the columns of listing rows line up.
QFont fixedPitchFont(int pixelSize);

// The contrast of two colours as the web's accessibility guidelines define it: from 1 (the
// same luminance) to 21 (black on white). Body text wants at least 4.5.
double contrastRatio(const QColor &a, const QColor &b);
inline constexpr double kReadableContrast = 4.5;
// The widget's text colour in `role` is `wanted` (an accent such as a blue title) while that
// reads on the background the widget inherits, else the nearest blend of it with the
// inherited text colour that does; an invalid `wanted` takes the inherited window text
// colour (for a text box drawn on the window's background). Kept so whenever the palette
// changes. Every other text keeps the palette's own colours, which are readable by design.
void setReadableColour(QWidget *widget, QPalette::ColorRole role, const QColor &wanted = {});

// Every row of the list, and of the combo box's drop-down list, this many pixels high.
void setItemHeight(QAbstractItemView *view, int pixels);
void setItemHeight(QComboBox *combo, int pixels);

// A list that starts with no current row: while no row is selected, the first arrow key
// selects the first row (a list given the focus would otherwise have made row 0 current
// without selecting it, and Down would select the second row).
void startWithNoCurrentRow(QListWidget *list);

// A session log that always shows its last line: whenever its line count or its visible
// height changes (a wide line adds a horizontal scroll bar), it scrolls to the end.
void keepShowingLastLine(QPlainTextEdit *log);

// A push button at a fixed place. The focused push button answers Enter and Space; the
// dialog's default button (setDefault) takes Enter while the focus is on any other control.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QRect &placement);

// A button that may appear under the pointer when a page changes ignores the mouse presses
// that reach it within the platform's double-click interval from now: they are the rest of
// a double-click aimed at what lay there before.
void ignorePressesForAMoment(QAbstractButton *button);
// False while such presses are ignored.
bool takesPresses(const QAbstractButton *button);

// Lets the pending events run, except the user's input, which stays queued for the pause.
void handlePendingEventsButInput();
// Blocks for `ms` milliseconds without handling events, as the forms' pauses do, then drops
// the clicks and key presses that the window system queued meanwhile: they were aimed at
// what the controls were before the pause, not at what the code after it makes of them.
void blockingPause(unsigned long ms);

// A modal dialog whose Esc key presses its cancel button (does nothing when it has none)
// and whose close box ends it at once with mrCancel, without the cancel button's steps.
// A form with a default button (setDefault before it is shown) gives Enter to it unless a
// push button has the focus. A form without one has no default at all: Enter presses only
// the push button that has the focus (Qt would otherwise make its first button the default
// as it is shown, and Enter anywhere would press it).
class ModalForm : public QDialog {
    Q_OBJECT
public:
    explicit ModalForm(QWidget *owner, Qt::WindowFlags flags = dialogBorderFlags());

    void setVisible(bool visible) override;

protected:
    void setCancelButton(QPushButton *button) { cancelButton_ = button; }
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QPushButton *cancelButton_ = nullptr;
    bool defaultsSettled_ = false;
    bool hasDefault_ = false;
};
