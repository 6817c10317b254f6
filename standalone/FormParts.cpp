/*
 * Builds the buttons and fonts that the forms share; a button belongs to the parent passed in,
 * which deletes it.
 */
#include "FormParts.h"

#include <QPushButton>

namespace standalone {

QPushButton *makeButton(QWidget *parent, const QString &caption, const QRect &placement) {
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(placement);
    button->setAutoDefault(false);
    return button;
}

QFont pixelFont(const QFont &base, int pixels) {
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

} // namespace standalone
