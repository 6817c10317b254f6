/*
 * Shared building blocks for fixed-layout Qt forms: fonts sized in pixels, text shrunk until it
 * fits its control, row heights, list and log behaviour, pauses and a modal dialog base. Behaviour
 * that Qt's widgets lack is added from outside, by item delegates and event filters owned by the
 * widget they serve; the pause instead puts a short-lived filter on the whole application. The
 * fitting functions rely on fonts having a pixel size, which faceFont sets.
 */
#include "common/FormKit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QThread>

Qt::WindowFlags dialogBorderFlags() {
    // CustomizeWindowHint turns off the default title bar hints, so the ones listed here are the
    // whole set.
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
    palette.setColor(QPalette::ButtonText, colour); // a drop-down list's and a header's text
    widget->setPalette(palette);
}

namespace {
constexpr int kSmallestPixelSize = 8;

// Lowers the font one pixel at a time until `fits` accepts it or 8 pixels is reached, where text
// that is still too big stays too big. A font sized in points reports a pixel size of -1, so the
// loop never touches it.
template <typename Control, typename Fits> void shrinkWhileTooBig(Control *control, Fits fits) {
    QFont font = control->font();
    while (!fits(font) && font.pixelSize() > kSmallestPixelSize) {
        font.setPixelSize(font.pixelSize() - 1);
        // Set on the control before the next test, because the text edit's test measures the
        // control's document and not the font it is passed.
        control->setFont(font);
    }
}
} // namespace

void shrinkToFit(QLabel *label) {
    shrinkWhileTooBig(label, [label](const QFont &font) {
        const QFontMetrics metrics(font);
        if (!label->wordWrap())
            return metrics.horizontalAdvance(label->text()) <= label->width();
        // The height of 0xffff leaves room for any number of wrapped lines; only the label's width
        // limits the layout.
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

// The label's first size is kept in a dynamic property on the label itself, so it lasts between
// calls. With a 13 pixel label, a long text may shrink it to 10; the next text starts from 13
// again. A pixel size set by other code after the first call is undone by the next one.
void setFittingText(QLabel *label, const QString &text) {
    static const char *const kOwnPixelSize = "mwOwnPixelSize";
    QVariant own = label->property(kOwnPixelSize);
    if (!own.isValid()) {
        own = label->font().pixelSize();
        label->setProperty(kOwnPixelSize, own);
    }
    if (label->font().pixelSize() != own.toInt()) {
        QFont font = label->font();
        font.setPixelSize(own.toInt());
        label->setFont(font);
    }
    label->setText(text);
    shrinkToFit(label);
}

namespace {

class FixedRowHeight : public QStyledItemDelegate {
public:
    FixedRowHeight(int pixels, QObject *parent)
        : QStyledItemDelegate(parent)
        , pixels_(pixels) {}

    // Only the height is fixed; the width still comes from the item, so wide rows can be scrolled
    // to.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), pixels_};
    }

private:
    int pixels_;
};

// Clears the current row before an arrow key moves it while nothing is selected, so that
// the move starts from before the first row.
class FirstMoveSelectsFirstRow : public QObject {
public:
    explicit FirstMoveSelectsFirstRow(QListWidget *list)
        : QObject(list)
        , list_(list) {}

    // Returns false in every case: the list must still receive the key, since its own handling
    // makes the move.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || !list_->selectedItems().isEmpty())
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            list_->selectionModel()->clearCurrentIndex();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QListWidget *list_;
};

// Presses, releases, wheel, touch and tablet contact count as input. Mouse moves, focus and paint
// events do not, so they still reach their widgets during a flush.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Swallows the input that the window system delivers while it is installed.
class InputDropper : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override {
        // Spontaneous events come from the window system; those the program sends itself pass
        // through.
        if (!event->spontaneous() || !isUserInput(event->type()))
            return false;
        event->accept(); // an accepted shortcut override keeps the shortcut from firing
        return true;
    }
};

} // namespace

void setItemHeight(QAbstractItemView *view, int pixels) {
    // The view does not take ownership of a delegate, so the parent given here is what deletes it.
    view->setItemDelegate(new FixedRowHeight(pixels, view));
}

void setItemHeight(QComboBox *combo, int pixels) {
    combo->setItemDelegate(new FixedRowHeight(pixels, combo));
}

void startWithNoCurrentRow(QListWidget *list) {
    list->installEventFilter(new FirstMoveSelectsFirstRow(list));
    list->setCurrentRow(-1);
}

void keepShowingLastLine(QPlainTextEdit *log) {
    QScrollBar *bar = log->verticalScrollBar();
    // Reacts to the range and not to added text, because the new maximum is known only once the
    // layout has changed it. Naming the log as context ends the connection with it.
    QObject::connect(bar, &QScrollBar::rangeChanged, log,
                     [bar](int, int maximum) { bar->setValue(maximum); });
}

QPushButton *makeButton(QWidget *parent, const QString &caption, const QRect &placement) {
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(placement);
    // In a dialog an auto-default button answers Enter while it has the focus; only
    // otherwise does Enter go to the default button.
    button->setAutoDefault(true);
    return button;
}

void handlePendingEventsButInput() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The sleep stops the calling thread's event loop too, so nothing is repainted until it is over.
void blockingPause(unsigned long ms) {
    QThread::msleep(ms);
    // The window system's queue is delivered into the dropper; timers and sockets wait for
    // the event loop, as they would have without the flush.
    InputDropper dropper;
    // A filter on the application sees an event before its target does, whichever window that is.
    // It must come off again before the dropper goes out of scope.
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

ModalForm::ModalForm(QWidget *owner, Qt::WindowFlags flags)
    : QDialog(owner, flags) {}

// Plain Esc is consumed even without a cancel button; passed on, it would make QDialog call
// reject() and close the form. Since click() does nothing on a disabled button, disabling the
// cancel button also blocks Esc.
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
    // QDialog's own version would end with 0, which callers comparing against mrOk and mrCancel do
    // not expect.
    done(mrCancel);
}
