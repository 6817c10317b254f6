#include "common/formkit/FormKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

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
    QFont font = faceFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif, pixelSize);
    // Where the form's face is missing, a face of its widths (Arial's, which Liberation Sans
    // has) keeps the texts within the places the forms give them.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo")});
    return font;
}

QFont fixedPitchFont(int pixelSize) {
    QFont font = faceFont(QStringLiteral("Courier New"), QFont::TypeWriter, pixelSize);
    font.setFixedPitch(true);
    return font;
}

namespace {

double relativeLuminance(const QColor &colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor blend(const QColor &from, const QColor &to, double share) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
                            float(a.greenF() + (b.greenF() - a.greenF()) * share),
                            float(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// Keeps one colour role of a widget readable on the background it inherits.
class ReadableColour : public QObject {
public:
    ReadableColour(QWidget *widget, QPalette::ColorRole role, const QColor &wanted)
        : QObject(widget)
        , widget_(widget)
        , role_(role)
        , wanted_(wanted) {
        widget->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ParentChange:
            apply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void apply() {
        const QWidget *parent = widget_->parentWidget();
        const QPalette inherited = parent ? parent->palette() : QApplication::palette(widget_);
        const QColor text = inherited.color(QPalette::WindowText);
        const QColor background = inherited.color(QPalette::Window);
        QColor colour = wanted_.isValid() ? wanted_ : text;
        // A tenth of the way at a time towards the text colour, which reads by design.
        for (int step = 1; step <= 10 && contrastRatio(colour, background) < kReadableContrast;
             ++step)
            colour = blend(wanted_.isValid() ? wanted_ : text, text, step / 10.0);
        if (widget_->palette().color(role_) == colour)
            return;
        QPalette palette = widget_->palette();
        palette.setColor(role_, colour);
        widget_->setPalette(palette);
    }

    QWidget *widget_;
    QPalette::ColorRole role_;
    QColor wanted_;
};

} // namespace

double contrastRatio(const QColor &a, const QColor &b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

void setReadableColour(QWidget *widget, QPalette::ColorRole role, const QColor &wanted) {
    new ReadableColour(widget, role, wanted);
}

namespace {

class FixedRowHeight : public QStyledItemDelegate {
public:
    FixedRowHeight(int pixels, QObject *parent)
        : QStyledItemDelegate(parent)
        , pixels_(pixels) {}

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
        if (!event->spontaneous() || !isUserInput(event->type()))
            return false;
        event->accept(); // an accepted shortcut override keeps the shortcut from firing
        return true;
    }
};

const char *const kPressGuardName = "mwPressGuard";

// Drops the mouse presses (and the releases that end them) that arrive before its time is up.
class PressGuard : public QObject {
public:
    explicit PressGuard(QAbstractButton *button)
        : QObject(button) {
        setObjectName(QLatin1String(kPressGuardName));
        button->installEventFilter(this);
    }

    void arm() {
        interval_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        since_.start();
    }
    bool armed() const { return since_.isValid() && since_.elapsed() < interval_; }

    bool eventFilter(QObject *, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!armed())
                return false;
            swallowRelease_ = true;
            return true;
        case QEvent::MouseButtonRelease:
            return std::exchange(swallowRelease_, false);
        default:
            return false;
        }
    }

private:
    QElapsedTimer since_;
    int interval_ = 0;
    bool swallowRelease_ = false;
};

} // namespace

void ignorePressesForAMoment(QAbstractButton *button) {
    auto *guard =
        button->findChild<PressGuard *>(QLatin1String(kPressGuardName), Qt::FindDirectChildrenOnly);
    if (guard == nullptr)
        guard = new PressGuard(button);
    guard->arm();
}

bool takesPresses(const QAbstractButton *button) {
    const auto *guard =
        button->findChild<PressGuard *>(QLatin1String(kPressGuardName), Qt::FindDirectChildrenOnly);
    return guard == nullptr || !guard->armed();
}

void setItemHeight(QAbstractItemView *view, int pixels) {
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

void blockingPause(unsigned long ms) {
    QThread::msleep(ms);
    // The window system's queue is delivered into the dropper; timers and sockets wait for
    // the event loop, as they would have without the flush.
    InputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

ModalForm::ModalForm(QWidget *owner, Qt::WindowFlags flags)
    : QDialog(owner, flags) {}

void ModalForm::setVisible(bool visible) {
    if (visible && !defaultsSettled_) {
        // Settled once, before QDialog's first showing picks a default of its own.
        defaultsSettled_ = true;
        QList<QPushButton *> buttons = findChildren<QPushButton *>();
        buttons.removeIf([this](const QPushButton *button) { return button->window() != this; });
        hasDefault_ = std::any_of(buttons.begin(), buttons.end(),
                                  [](const QPushButton *button) { return button->isDefault(); });
        // Without auto-default no button becomes the default, by showing or by the focus.
        if (!hasDefault_)
            for (QPushButton *button : buttons)
                button->setAutoDefault(false);
    }
    QDialog::setVisible(visible);
}

void ModalForm::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        if (cancelButton_)
            cancelButton_->click();
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier && !hasDefault_) {
        // Only a focused push button that is not auto-default hands Enter on to here.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        if (focused != nullptr && focused->isEnabled() && focused->isVisible())
            focused->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only the close box gets here: Esc is handled above.
void ModalForm::reject() {
    done(mrCancel);
}
