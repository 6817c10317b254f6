#include "common/formkit/FormKit.h"
#include "tests/support/QtPrinters.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <gtest/gtest.h>

namespace {

// The smallest size the shrinking goes down to.
constexpr int kFloor = 8;

QFont sizedLike(const QFont &font, int pixelSize) {
    QFont sized = font;
    sized.setPixelSize(pixelSize);
    return sized;
}

// Whether the label's text fits its place in its own font at this pixel size.
bool labelFitsAt(const QLabel &label, int pixelSize) {
    const QFontMetrics metrics(sizedLike(label.font(), pixelSize));
    if (!label.wordWrap())
        return metrics.horizontalAdvance(label.text()) <= label.width();
    return metrics.boundingRect(QRect(0, 0, label.width(), 0xffff), Qt::TextWordWrap, label.text())
               .height() <= label.height();
}

// Whether the paragraphs fit the text control's place at this pixel size.
bool textEditFitsAt(const QTextEdit &edit, int pixelSize) {
    QTextDocument document;
    document.setDefaultFont(sizedLike(edit.font(), pixelSize));
    document.setPlainText(edit.toPlainText());
    document.setTextWidth(edit.contentsRect().width());
    return document.size().height() <= edit.contentsRect().height();
}

// What shrinking promises, whatever the faces and metrics of the machine: the largest size
// not above the control's own at which the text fits, or the floor when none does.
void expectShrunkAsPromised(int ownSize, int shrunkSize, const std::function<bool(int)> &fitsAt) {
    EXPECT_LE(shrunkSize, ownSize);
    EXPECT_GE(shrunkSize, kFloor);
    if (shrunkSize > kFloor) {
        EXPECT_TRUE(fitsAt(shrunkSize)) << "at " << shrunkSize << " px";
    }
    if (shrunkSize < ownSize) {
        EXPECT_FALSE(fitsAt(shrunkSize + 1)) << "at " << shrunkSize + 1 << " px";
    }
}

const QString kTitle = QStringLiteral("Marblewing Update Express");

struct LabelCase {
    const char *name;
    bool wordWrap;
    int repeats;        // copies of the title, one blank apart
    double widthFactor; // of the title's one-line width in the label's own font
    int height;
};

void PrintTo(const LabelCase &c, std::ostream *os) {
    *os << c.name;
}

class ShrinkLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ShrinkLabel, TakesTheLargestSizeThatFits) {
    const LabelCase &c = GetParam();
    QWidget parent;
    auto *label = new QLabel(QStringList(c.repeats, kTitle).join(u' '), &parent);
    label->setFont(sansFont(21));
    label->setWordWrap(c.wordWrap);
    const int natural = QFontMetrics(label->font()).horizontalAdvance(kTitle);
    label->resize(std::max(1, static_cast<int>(natural * c.widthFactor)), c.height);

    shrinkToFit(label);

    expectShrunkAsPromised(21, label->font().pixelSize(),
                           [label](int size) { return labelFitsAt(*label, size); });
}

INSTANTIATE_TEST_SUITE_P(Labels, ShrinkLabel,
                         ::testing::Values(LabelCase{"RoomyLine", false, 1, 1.2, 30},
                                           LabelCase{"NarrowLine", false, 1, 0.66, 30},
                                           LabelCase{"FarTooNarrowLine", false, 1, 0.05, 30},
                                           LabelCase{"WrappedParagraph", true, 2, 0.5, 40},
                                           LabelCase{"WrappedInOneLineHigh", true, 4, 0.5, 12}),
                         [](const ::testing::TestParamInfo<LabelCase> &labelCase) {
                             return std::string(labelCase.param.name);
                         });

TEST(ShrinkToFit, FitsTheParagraphsOfATextControlIntoItsPlace) {
    for (const int paragraphs : {1, 7, 40}) {
        QTextEdit edit;
        edit.setFrameShape(QFrame::NoFrame);
        edit.resize(393, 113);
        edit.setFont(sansFont(13));
        edit.setPlainText(
            QStringList(paragraphs,
                        QStringLiteral("A paragraph of introduction text that is fairly long "))
                .join(u'\n'));

        shrinkToFit(&edit);

        SCOPED_TRACE(paragraphs);
        expectShrunkAsPromised(13, edit.font().pixelSize(),
                               [&edit](int size) { return textEditFitsAt(edit, size); });
    }
}

TEST(FittingText, EveryNewTextStartsAgainFromTheLabelsOwnSize) {
    QWidget parent;
    auto *line = new QLabel(&parent);
    line->setFont(sansFont(13));
    line->resize(145, 17);
    const auto expectFitted = [line](const QString &text) {
        setFittingText(line, text);
        EXPECT_EQ(line->text(), text);
        expectShrunkAsPromised(13, line->font().pixelSize(),
                               [line](int size) { return labelFitsAt(*line, size); });
    };

    expectFitted(QStringLiteral("266232496 of 1073741824 bytes"));
    expectFitted(QStringLiteral("12 of 99 bytes"));
    expectFitted(QStringLiteral("2147483647 of 2147483647 bytes"));
}

TEST(NoCurrentRow, TheFirstArrowKeySelectsTheFirstRow) {
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home}) {
        QListWidget list;
        list.addItems({QStringLiteral("a.exe"), QStringLiteral("b.exe"), QStringLiteral("c.exe")});
        startWithNoCurrentRow(&list);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.activateWindow();
        // Focus by Tab makes a row current without selecting it.
        list.setFocus(Qt::TabFocusReason);

        QTest::keyClick(&list, key);

        SCOPED_TRACE(key);
        ASSERT_EQ(list.selectedItems().size(), 1);
        EXPECT_EQ(list.selectedItems().first()->text(), QStringLiteral("a.exe"));
        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(list.selectedItems().first()->text(), QStringLiteral("b.exe"));
    }
}

} // namespace
