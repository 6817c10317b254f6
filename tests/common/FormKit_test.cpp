#include "common/formkit/CounterLabel.h"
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

// The counter shows the exact text while it fits its place at the label's own font, else the
// shorter one; the font stays the label's own either way.
TEST(CounterLabel, ShowsTheExactTextWhileItFitsElseTheShorterOne) {
    QWidget parent;
    auto *counter = new CounterLabel(QStringLiteral("Bytes received"), &parent);
    counter->setFont(sansFont(13));
    counter->resize(145, 17);
    const QString shorter = QStringLiteral("253.9 MiB of 1 GiB");
    const struct {
        QString exact;
        bool fits;
    } cases[] = {{QStringLiteral("12 of 99 bytes"), true},
                 {QStringLiteral("2147483647 of 2147483647 bytes"), false}};
    for (const auto &c : cases) {
        counter->showFitting(c.exact, shorter);
        EXPECT_EQ(counter->text(), c.fits ? c.exact : shorter);
        EXPECT_EQ(counter->font().pixelSize(), 13);
        EXPECT_LE(QFontMetrics(counter->font()).horizontalAdvance(counter->text()),
                  counter->contentsRect().width());
    }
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
