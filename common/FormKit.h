#pragma once

// What the system's forms share: modal results, the dialog frame, fonts by pixel height
// with the nearest installed face, fixed-place buttons, and the way Esc and the close box
// end a modal dialog.

#include <QDialog>
#include <QFont>

class QLabel;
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

// A push button at a fixed place that answers Enter only when it is made the default button.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QRect &placement);

// A modal dialog whose Esc key presses its cancel button (does nothing when it has none)
// and whose close box ends it at once with mrCancel, without the cancel button's steps.
class ModalForm : public QDialog {
public:
    explicit ModalForm(QWidget *owner, Qt::WindowFlags flags = dialogBorderFlags());

protected:
    void setCancelButton(QPushButton *button) { cancelButton_ = button; }
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QPushButton *cancelButton_ = nullptr;
};
