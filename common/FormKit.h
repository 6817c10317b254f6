#pragma once

// What the system's forms share: modal results, the dialog frame, fonts by pixel height
// with the nearest installed face, fixed-place buttons, and the way Esc and the close box
// end a modal dialog.

#include <QDialog>
#include <QFont>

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

void setTextColour(QWidget *widget, const QColor &colour);

// The installed faces that stand in for the forms' own are often wider. These shrink a
// control's font, a pixel at a time, until its text fits the control's fixed place.
void shrinkToFit(QLabel *label);
void shrinkToFit(QTextEdit *edit);
// A label whose text changes while it is shown (a progress line): every new text starts
// again from the label's own size and shrinks to fit, so any text fits its place.
void setFittingText(QLabel *label, const QString &text);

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

// Lets the pending events run, except the user's input, which stays queued for the pause.
void handlePendingEventsButInput();
// Blocks for `ms` milliseconds without handling events, as the forms' pauses do, then drops
// the clicks and key presses that the window system queued meanwhile: they were aimed at
// what the controls were before the pause, not at what the code after it makes of them.
void blockingPause(unsigned long ms);

// A modal dialog whose Esc key presses its cancel button (does nothing when it has none)
// and whose close box ends it at once with mrCancel, without the cancel button's steps.
class ModalForm : public QDialog {
    Q_OBJECT
public:
    explicit ModalForm(QWidget *owner, Qt::WindowFlags flags = dialogBorderFlags());

protected:
    void setCancelButton(QPushButton *button) { cancelButton_ = button; }
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QPushButton *cancelButton_ = nullptr;
};
