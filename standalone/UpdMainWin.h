#pragma once

// The program's main form. It is never shown: its one-shot timer opens the updater dialog
// once the event loop runs, and when the dialog has ended the form closes, which ends the
// program.

#include <QWidget>

class QTimer;

namespace standalone {

class TUpdMain : public QWidget {
    Q_OBJECT
public:
    explicit TUpdMain(QWidget *parent = nullptr);

    QTimer *Timer1;

    void Timer1Timer();

protected:
    // Closing the main form ends the program.
    void closeEvent(QCloseEvent *event) override;
};

} // namespace standalone
