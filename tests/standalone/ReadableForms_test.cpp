// The program's forms for every desktop user: each text reads on its background in the
// default and in a dark palette, also one that comes while the form is open, and a screen
// reader finds a name for every label and every control that takes the focus.

#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/support/FormTables.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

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

MW_FORM_TABLES(kForms);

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
