/*
 * Opens a modal warning box when captureOutput hands back a warning; without one the run ends
 * silently.
 */
#include "common/formkit/CapturedRunBox.h"

#include <QApplication>
#include <QMessageBox>

void RunCaptured(const QString &commandLine, QStringList &lines, int waitLimitMs) {
    if (const std::optional<QString> warning = captureOutput(commandLine, lines, waitLimitMs))
        showRunWarning(*warning);
}

void showRunWarning(const QString &text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("0"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // Markup characters in the warning appear literally instead of being rendered.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
