#include "FormKit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

Qt::WindowFlags dialogBorderFlags() {
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

QFont faceFont(const QString &family, QFont::StyleHint hint, int pixelSize) {
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixelSize);
    return font;
}

QFont sansFont(int pixelSize) {
    return faceFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif, pixelSize);
}

QFont fixedPitchFont(int pixelSize) {
    QFont font = faceFont(QStringLiteral("Courier New"), QFont::TypeWriter, pixelSize);
    font.setFixedPitch(true);
    return font;
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

namespace {
constexpr int kSmallestPixelSize = 8;

template <typename Control, typename Fits> void shrinkWhileTooBig(Control *control, Fits fits) {
    QFont font = control->font();
    while (!fits(font) && font.pixelSize() > kSmallestPixelSize) {
        font.setPixelSize(font.pixelSize() - 1);
        control->setFont(font);
    }
}
} // namespace

void shrinkToFit(QLabel *label) {
    shrinkWhileTooBig(label, [label](const QFont &font) {
        const QFontMetrics metrics(font);
        if (!label->wordWrap())
            return metrics.horizontalAdvance(label->text()) <= label->width();
        const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 0xffff),
                                                  Qt::TextWordWrap, label->text());
        return needed.height() <= label->height();
    });
}

void shrinkToFit(QTextEdit *edit) {
    // The control's own rectangle: its viewport is laid out only once it is shown.
    const QSize room = edit->contentsRect().size();
    shrinkWhileTooBig(edit, [edit, room](const QFont &) {
        edit->document()->setTextWidth(room.width());
        return edit->document()->size().height() <= room.height();
    });
}

QPushButton *makeButton(QWidget *parent, const QString &caption, const QRect &placement) {
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(placement);
    button->setAutoDefault(false);
    return button;
}

ModalForm::ModalForm(QWidget *owner, Qt::WindowFlags flags)
    : QDialog(owner, flags) {}

void ModalForm::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancelButton_)
            cancelButton_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only the close box gets here: Esc is handled above.
void ModalForm::reject() {
    done(mrCancel);
}
