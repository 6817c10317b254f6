// The program's forms for every desktop user: each text reads on its background in the
// default and in a dark palette, also one that comes while the form is open, and a screen
// reader finds a name for every label and every control that takes the focus.

#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/support/FormChecks.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct FormCase {
    const char *name;
    std::function<std::unique_ptr<QDialog>(QWidget *owner)> make;
};

const FormCase kForms[] = {
    {"Program",
     [](QWidget *owner) {
         return std::make_unique<standalone::TUPDateMwDlg>(owner);
     }},
    {"Selection",
     [](QWidget *owner) {
         return std::make_unique<standalone::TUPDdirectoryDlg>(owner);
     }},
};

enum class Colours { Default, Dark, DarkWhileOpen };

class ReadableForm : public ::testing::TestWithParam<std::tuple<Colours, FormCase>> {
protected:
    void TearDown() override { QApplication::setPalette(saved_); }
    const QPalette saved_ = QApplication::palette();
};

TEST_P(ReadableForm, EveryTextReadsOnItsBackground) {
    const auto &[colours, form] = GetParam();
    if (colours == Colours::Dark)
        QApplication::setPalette(darkPalette());
    QWidget owner;
    const std::unique_ptr<QDialog> dialog = form.make(&owner);
    if (colours == Colours::DarkWhileOpen)
        QApplication::setPalette(darkPalette());
    EXPECT_EQ(unreadableTexts(dialog.get()).join(QStringLiteral(", ")).toStdString(), "");
}

std::string
paletteCaseName(const ::testing::TestParamInfo<std::tuple<Colours, FormCase>> &paletteCase) {
    static const char *const kColours[] = {"Default", "Dark", "DarkWhileOpen"};
    return std::string(kColours[int(std::get<0>(paletteCase.param))]) +
           std::get<1>(paletteCase.param).name;
}

INSTANTIATE_TEST_SUITE_P(Palettes, ReadableForm,
                         ::testing::Combine(::testing::Values(Colours::Default, Colours::Dark,
                                                              Colours::DarkWhileOpen),
                                            ::testing::ValuesIn(kForms)),
                         paletteCaseName);

class NamedForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(NamedForm, EveryLabelAndFocusableControlHasAnAccessibleName) {
    QWidget owner;
    const std::unique_ptr<QDialog> dialog = GetParam().make(&owner);
    EXPECT_EQ(unnamedControls(dialog.get()).join(QStringLiteral(", ")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, NamedForm, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase> &form) {
                             return std::string(form.param.name);
                         });

// The selection list's columns are told with it; the "..." button is read as what it does.
TEST(ProgramAccessibility, TheListTellsItsColumnsAndTheEditButtonItsTask) {
    QWidget owner;
    standalone::TUPDdirectoryDlg selection(&owner);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(selection.ListBox1);
    ASSERT_NE(list, nullptr);
    const QString description = list->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(u"Name") && description.contains(u"Size"))
        << description.toStdString();
    standalone::TUPDateMwDlg program(&owner);
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(program.EditBtn);
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(edit->text(QAccessible::Name), u"...");
}

} // namespace
