// The library's forms for every desktop user: each text reads on its background in the
// default and in a dark palette, also one that comes while the form is open, and a screen
// reader finds a name for every label and every control that takes the focus.

#include "ftp/UPDFtpDlg.h"
#include "tests/support/FormChecks.h"
#include "tests/support/QtPrinters.h"
#include "wizard/UPDateDlg.h"
#include "wizard/UPDedDlg.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct FormCase {
    const char *name;
    std::function<std::unique_ptr<QDialog>(QWidget *owner)> make;
};

const FormCase kForms[] = {
    {"Wizard",
     [](QWidget *owner) {
         return std::make_unique<TUPDateMwDlg>(owner);
     }},
    {"FtpSession",
     [](QWidget *owner) {
         return std::make_unique<TUPDftpDlg>(owner);
     }},
    {"SiteEditor",
     [](QWidget *owner) {
         return std::make_unique<TUPDeditDlg>(owner);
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

// The list's columns are told with it, and the "..." button is read as what it does.
TEST(WizardAccessibility, TheListTellsItsColumnsAndTheEditButtonItsTask) {
    QWidget owner;
    TUPDateMwDlg wizard(&owner);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(wizard.ListBox1);
    ASSERT_NE(list, nullptr);
    const QString description = list->text(QAccessible::Description);
    EXPECT_TRUE(description.contains(u"Name") && description.contains(u"Size"))
        << description.toStdString();
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(wizard.EditBtn);
    ASSERT_NE(edit, nullptr);
    EXPECT_NE(edit->text(QAccessible::Name), u"...");
}

} // namespace
