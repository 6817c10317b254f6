/*
 * Walks all child widgets of a form and returns one string for each text with too little contrast,
 * or for each label or focusable control without an accessible name; an empty list means no
 * finding. Both walks skip Qt's inner parts through isFormControl and name their findings through
 * formControlName. The contrast walk gets a pair of colours for each kind of control from
 * textColours and compares their ratio with kReadableContrast. Nothing is drawn: the colours come
 * from the widgets' palettes at the moment of the call, so a palette under test must be set before
 * it.
 */
#include "tests/support/FormChecks.h"

#include "common/formkit/FormKit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <optional>

namespace {

// Colours of the active group: a disabled control's text is dimmed by design.

// The colour a widget's background shows: its own when it fills it, else what lies behind.
QColor backgroundBehind(const QWidget *widget) {
    // A widget that does not fill its background lets its parent show through, so the walk climbs
    // to the first one that does. It stops at the window, whose background is its own even without
    // the fill flag.
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(QPalette::Active, w->backgroundRole());
    return widget->palette().color(QPalette::Active, QPalette::Window);
}

struct TextOnBackground {
    QColor text;
    QColor background;
};

// Gives nothing for kinds it does not know, such as a progress bar, and the caller skips those.
std::optional<TextOnBackground> textColours(const QWidget *widget) {
    if (qobject_cast<const QLabel *>(widget) != nullptr)
        return TextOnBackground{widget->palette().color(QPalette::Active, widget->foregroundRole()),
                                backgroundBehind(widget)};
    // Headers must be caught here: QHeaderView is also a QAbstractItemView and would otherwise be
    // measured below with the Text colour.
    if (qobject_cast<const QAbstractButton *>(widget) != nullptr ||
        qobject_cast<const QComboBox *>(widget) != nullptr ||
        qobject_cast<const QHeaderView *>(widget) != nullptr)
        return TextOnBackground{widget->palette().color(QPalette::Active, QPalette::ButtonText),
                                widget->palette().color(QPalette::Active, QPalette::Button)};
    if (qobject_cast<const QTextEdit *>(widget) != nullptr ||
        qobject_cast<const QPlainTextEdit *>(widget) != nullptr ||
        qobject_cast<const QAbstractItemView *>(widget) != nullptr) {
        // The text is drawn in the viewport, with the control's text colour.
        const QWidget *viewport = static_cast<const QAbstractScrollArea *>(widget)->viewport();
        return TextOnBackground{widget->palette().color(QPalette::Active, QPalette::Text),
                                backgroundBehind(viewport)};
    }
    return std::nullopt;
}

} // namespace

// setColor without a group sets the active, inactive and disabled colours alike. Roles not named
// here keep the values of a default-constructed palette.
QPalette darkPalette() {
    QPalette palette;
    const QColor window(0x32, 0x32, 0x32);
    const QColor text(0xe6, 0xe6, 0xe6);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
    palette.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

QStringList unreadableTexts(QWidget *form) {
    QStringList found;
    for (const QWidget *widget : form->findChildren<QWidget *>()) {
        if (!isFormControl(widget, form))
            continue;
        const std::optional<TextOnBackground> colours = textColours(widget);
        if (!colours)
            continue;
        const double ratio = contrastRatio(colours->text, colours->background);
        // A ratio exactly at the limit passes. A finding reads like "OkBtn QPushButton: 3.20",
        // with two decimals.
        if (ratio < kReadableContrast)
            found << formControlName(widget) + QStringLiteral(": %1").arg(ratio, 0, 'f', 2);
    }
    return found;
}

QStringList unnamedControls(QWidget *form) {
    QStringList found;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (!isFormControl(widget, form))
            continue;
        // Labels are checked even though they take no focus, since a screen reader still reads
        // them out.
        if (qobject_cast<QLabel *>(widget) == nullptr && widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        // A control without an accessible interface counts as unnamed, and so does a name made of
        // blanks.
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty())
            found << formControlName(widget);
    }
    return found;
}

QString formControlName(const QWidget *widget) {
    return widget->objectName() + u' ' + QLatin1String(widget->metaObject()->className());
}

bool isFormControl(const QWidget *widget, const QWidget *form) {
    // A child that is a window of its own, such as a popup or a nested dialog, is found by
    // findChildren too but does not belong to this form.
    if (widget->window() != form)
        return false;
    // Qt names its inner widgets with this prefix, for example "qt_scrollarea_viewport". The
    // parents are tested as well, so that everything inside such a part is left out; the form's
    // own name is not looked at.
    for (const QWidget *w = widget; w != nullptr && w != form; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("qt_")))
            return false;
    return true;
}
