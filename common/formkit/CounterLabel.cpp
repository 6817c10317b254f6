/*
 * Gives the label an accessibility object that reads its text live. Constructing the first label
 * registers a factory with Qt; when Qt wants an interface for such a label, the factory creates
 * one that keeps no copy of the text but asks the label on every call, so it cannot go stale.
 */
#include "common/formkit/CounterLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class CounterAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CounterAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return label()->text().isEmpty() ? label()->accessibleDescription() : label()->text();
        case QAccessible::Description:
            return label()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // Qt finds the text methods only through this cast. The static_cast matters: with two base
    // classes the text interface lies at its own address within the object, and a plain `this`
    // turned into void* would point at the wrong base.
    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface: the whole text, read-only, without a caret or a selection.
    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        // The end offset is exclusive: 2 and 5 give mid(2, 3), the characters at 2, 3 and 4.
        return label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(label()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }
};

QAccessibleInterface *counterFactory(const QString &className, QObject *object) {
    // The widget check guards the cast below. Returning null for other classes lets Qt go on to
    // its other factories.
    if (className == QLatin1String("CounterLabel") && object && object->isWidgetType())
        return new CounterAccessible(static_cast<QLabel *>(object));
    return nullptr;
}

} // namespace

CounterLabel::CounterLabel(const QString &counts, QWidget *parent)
    : QLabel(parent) {
    // A function-local static is initialised once, so later labels do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(counterFactory);
        return true;
    }();
    (void)installed;
    setTextFormat(Qt::PlainText);
    // No accessible name: the text is the name, and every new text is told as a new name.
    setAccessibleDescription(counts);
}

void CounterLabel::showFitting(const QString &exact, const QString &shorter) {
    // An exact fit counts: 80 pixels of text in an 80 pixel wide area stays exact. The width is
    // measured only in this call, so a later resize does not change the choice.
    const bool fits = fontMetrics().horizontalAdvance(exact) <= contentsRect().width();
    setText(fits ? exact : shorter);
}
