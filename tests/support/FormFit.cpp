/*
 * Measures a form's texts against the room their controls give them, and compares what
 * accessibility interfaces tell with what the form shows. Each public function walks the form's
 * children, keeps those isFormControl accepts and returns one string per finding, so an empty list
 * means all is well. The fit walk hands each widget to the check for its kind, and these end in a
 * one-line width test or a wrapped width and height test. Sizes are read as they stand at the
 * call, so captions, fonts and translations must be in place before it. shownText serves both
 * walks, because neither the drawn text nor the spoken one holds mnemonic marks.
 */
#include "tests/support/FormFit.h"

#include "tests/support/FormChecks.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>

#include <optional>

namespace {

// The text as it is drawn: a single '&' marks the mnemonic and is not shown.
QString shownText(QString text) {
    // A double '&' stands for one visible '&', so it is parked as \x01 while the single ones are
    // removed. "Save && &Exit" becomes "Save \x01 &Exit", then "Save \x01 Exit" and at last "Save
    // & Exit". Removing first would lose the visible one.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

QString tooBig(const QWidget *widget, const QString &text, int needs, int has) {
    // The arg overload with several strings fills all places in one pass, so a caption that itself
    // contains "%3" is not filled in by mistake. It takes strings only, hence the converted
    // numbers.
    return QStringLiteral("%1: \"%2\" needs %3 px, has %4 px")
        .arg(formControlName(widget), text, QString::number(needs), QString::number(has));
}

// The height wrapped text takes at `width` in `font`; its width too, when a word is wider.
QSize wrappedSize(const QFont &font, const QString &text, int width) {
    QTextDocument document;
    document.setDefaultFont(font);
    // A text document has a margin of its own by default, which would count as text size here.
    document.setDocumentMargin(0);
    document.setPlainText(text);
    document.setTextWidth(width);
    // Adding 0.999 before the cut to int rounds fractions up: 41.2 becomes 42, while 41.0 stays
    // 41.
    return {int(document.idealWidth() + 0.999), int(document.size().height() + 0.999)};
}

void checkLine(QStringList &found, const QWidget *widget, const QFont &font, const QString &text,
               int width) {
    const int needs = QFontMetrics(font).horizontalAdvance(text);
    // A text exactly as wide as its room fits.
    if (!text.isEmpty() && needs > width)
        found << tooBig(widget, text, needs, width);
}

void checkWrapped(QStringList &found, const QWidget *widget, const QFont &font, const QString &text,
                  const QRect &room) {
    if (text.isEmpty())
        return;
    const QSize needs = wrappedSize(font, text, room.width());
    // Width is tested first, since a word wider than the room cannot be helped by more lines. Each
    // text gives at most one finding, and " high" marks those where the pixels are a height.
    if (needs.width() > room.width())
        found << tooBig(widget, text, needs.width(), room.width());
    else if (needs.height() > room.height())
        found << tooBig(widget, text, needs.height(), room.height()) + QStringLiteral(" high");
}

void checkLabel(QStringList &found, const QLabel *label) {
    const QString text = shownText(label->text());
    const QRect room = label->contentsRect();
    // The rectangle offered is 0xffff high, in effect without limit, so the result tells the full
    // height the wrapped lines need at this width.
    if (label->wordWrap()) {
        // QLabel wraps with QFontMetrics::boundingRect.
        const QRect needs = label->fontMetrics().boundingRect(
            QRect(0, 0, room.width(), 0xffff), Qt::TextWordWrap | int(label->alignment()), text);
        if (needs.width() > room.width())
            found << tooBig(label, text, needs.width(), room.width());
        else if (needs.height() > room.height())
            found << tooBig(label, text, needs.height(), room.height()) + QStringLiteral(" high");
        return;
    }
    checkLine(found, label, label->font(), text, room.width());
}

void checkButton(QStringList &found, const QPushButton *button) {
    // The option describes the button to the style as it would be for drawing, because the room
    // left for the caption is the style's decision and can depend on state and features such as
    // being the default button.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.features =
        button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The style draws the caption inside the contents with its button margin on each side.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    checkLine(found, button, button->font(), shownText(button->text()), room.width() - margin);
}

void checkCombo(QStringList &found, const QComboBox *combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // Only the edit field counts as room, without frame and arrow. Every entry is measured and not
    // just the current one, as the user can choose any of them.
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i)
        checkLine(found, combo, combo->font(), combo->itemText(i), room.width());
}

void checkHeader(QStringList &found, const QHeaderView *header) {
    const QAbstractItemModel *model = header->model();
    // A header without a model has no titles to measure.
    if (model == nullptr)
        return;
    // The margin is taken off at both ends of a section: with a margin of 4 px, a section of 80 px
    // leaves 72 px for its title.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section)
        checkLine(found, header, header->font(),
                  model->headerData(section, header->orientation()).toString(),
                  header->sectionSize(section) - 2 * margin);
}

} // namespace

QStringList unfittingTexts(QWidget *form) {
    QStringList found;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (!isFormControl(widget, form))
            continue;
        // Each widget goes to the first check that matches its kind; other kinds are passed over.
        // A QTextEdit is measured by its content, a QPlainTextEdit only by its placeholder, in a
        // room 24 px narrower and 8 px lower than its contents: 300 by 100 leaves 276 by 92.
        if (const auto *label = qobject_cast<QLabel *>(widget))
            checkLabel(found, label);
        else if (const auto *button = qobject_cast<QPushButton *>(widget))
            checkButton(found, button);
        else if (const auto *combo = qobject_cast<QComboBox *>(widget))
            checkCombo(found, combo);
        else if (const auto *header = qobject_cast<QHeaderView *>(widget))
            checkHeader(found, header);
        else if (const auto *edit = qobject_cast<QTextEdit *>(widget))
            checkWrapped(found, edit, edit->font(), edit->toPlainText(), edit->contentsRect());
        else if (const auto *log = qobject_cast<QPlainTextEdit *>(widget))
            checkWrapped(found, log, log->font(), log->placeholderText(),
                         log->contentsRect().adjusted(4, 4, -4 - 16, -4));
    }
    return found;
}

namespace {

// The role a screen reader should be told for each kind of control. Kinds without an entry give
// nothing, and misreadControls skips them.
std::optional<QAccessible::Role> roleOfKind(const QWidget *widget) {
    if (qobject_cast<const QPushButton *>(widget))
        return QAccessible::Button;
    if (qobject_cast<const QComboBox *>(widget))
        return QAccessible::ComboBox;
    if (qobject_cast<const QLabel *>(widget))
        return QAccessible::StaticText;
    if (qobject_cast<const QListWidget *>(widget))
        return QAccessible::List;
    if (qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget))
        return QAccessible::EditableText;
    if (qobject_cast<const QProgressBar *>(widget))
        return QAccessible::ProgressBar;
    return std::nullopt;
}

} // namespace

QStringList misreadControls(QWidget *form) {
    QStringList found;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        // Widgets without an expected role are left out here, which is why the result can be
        // dereferenced further down without another test.
        if (!isFormControl(widget, form) || !roleOfKind(widget))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        // Without an interface or a role there is nothing more to compare, so this is the
        // control's only finding.
        if (accessible == nullptr || accessible->role() == QAccessible::NoRole) {
            found << formControlName(widget) + QStringLiteral(": no role");
            continue;
        }
        if (accessible->role() != *roleOfKind(widget))
            found << formControlName(widget) +
                         QStringLiteral(": role %1").arg(int(accessible->role()));
        const auto *label = qobject_cast<QLabel *>(widget);
        // From here on only labels with a text are compared. One label can add up to three
        // findings: its role, its name and its text.
        if (label == nullptr || label->text().isEmpty())
            continue;
        // The name must match what is drawn, so a label set to "&Get update from:" has to be named
        // "Get update from:".
        const QString visible = shownText(label->text());
        if (accessible->text(QAccessible::Name) != visible)
            found << formControlName(widget) +
                         QStringLiteral(": named \"%1\", shows \"%2\"")
                             .arg(accessible->text(QAccessible::Name), visible);
        // A text interface is optional: a label without one passes, but one that exists must give
        // the same text.
        if (QAccessibleTextInterface *text = accessible->textInterface();
            text != nullptr && text->text(0, text->characterCount()) != visible)
            found << formControlName(widget) + QStringLiteral(": its text reads \"%1\"")
                                                   .arg(text->text(0, text->characterCount()));
    }
    // For a window this is the child that gets the focus once the window becomes active, so the
    // form need not be shown for the check.
    const QWidget *first = form->focusWidget();
    if (first == nullptr || qobject_cast<const QLabel *>(first) != nullptr)
        found << QStringLiteral("first focus: %1")
                     .arg(first ? formControlName(first) : QStringLiteral("none"));
    return found;
}
