#include "FormKit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

QLabel *label(QWidget *parent, const QString &text, const QSize &size, bool wrap) {
    auto *l = new QLabel(text, parent);
    l->setFont(sansFont(21));
    l->resize(size);
    l->setWordWrap(wrap);
    return l;
}

TEST(ShrinkToFit, KeepsAFittingFontAndShrinksAnOverflowingOne) {
    QWidget parent;
    const QString title = QStringLiteral("Marblewing Update Express");
    const int natural = QFontMetrics(sansFont(21)).horizontalAdvance(title);

    QLabel *roomy = label(&parent, title, QSize(natural + 10, 30), false);
    shrinkToFit(roomy);
    EXPECT_EQ(roomy->font().pixelSize(), 21);

    QLabel *narrow = label(&parent, title, QSize(natural * 2 / 3, 30), false);
    shrinkToFit(narrow);
    EXPECT_LT(narrow->font().pixelSize(), 21);
    EXPECT_LE(QFontMetrics(narrow->font()).horizontalAdvance(title), narrow->width());

    QLabel *wrapped = label(&parent, title + u' ' + title, QSize(natural / 2, 40), true);
    shrinkToFit(wrapped);
    const QRect needed = QFontMetrics(wrapped->font())
                             .boundingRect(QRect(0, 0, wrapped->width(), 1000), Qt::TextWordWrap,
                                           wrapped->text());
    EXPECT_LE(needed.height(), wrapped->height());
}

TEST(ShrinkToFit, FitsTheParagraphsOfATextControlIntoItsPlace) {
    QTextEdit edit;
    edit.setFrameShape(QFrame::NoFrame);
    edit.resize(393, 113);
    edit.setFont(sansFont(13));
    QStringList paragraphs;
    for (int i = 0; i < 7; ++i)
        paragraphs << QStringLiteral("A paragraph of introduction text that is fairly long ");
    edit.setPlainText(paragraphs.join(u'\n'));
    shrinkToFit(&edit);
    edit.document()->setTextWidth(393);
    EXPECT_LE(edit.document()->size().height(), 113);
    EXPECT_GE(edit.font().pixelSize(), 8);
}

} // namespace
