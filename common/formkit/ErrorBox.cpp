/*
 * Turns whatever a handler throws into a modal error box and a false return, so the caller carries
 * on normally.
 */
#include "common/formkit/ErrorBox.h"

#include "common/core/MwError.h"

#include <QApplication>
#include <QMessageBox>

void showErrorBox(QWidget *parent, const QString &message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool runGuarded(QWidget *parent, const std::function<void()> &body) {
    try {
        body();
        return true;
    } catch (const MwError &e) {
        showErrorBox(parent, e.message());
    } catch (const std::exception &e) {
        // what() gives bytes, decoded here in the locale's encoding.
        showErrorBox(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // Anything else thrown has no known way to yield a text, so a fixed sentence is shown.
        showErrorBox(parent,
                     QCoreApplication::translate("ErrorBox", "An unexpected error occurred."));
    }
    return false;
}
