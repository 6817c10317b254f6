// The program's forms for every desktop user: each text reads on its background in the
// default and in a dark palette, also one that comes while the form is open, and a screen
// reader finds a name for every label and every control that takes the focus.

#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/support/FormTables.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnusedTrustedKey.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const FormCase kForms[] = {
    {"Program", [](QWidget *owner) { return std::make_unique<standalone::TUPDateMwDlg>(owner); },
     [](QDialog *form) {
         auto *program = static_cast<standalone::TUPDateMwDlg *>(form);
         program->CancelBtn->setText(standalone::TUPDateMwDlg::tr("Close"));
         program->ExpectedSize = 2147483647;
         bool abort = false;
         program->FTPProgress(2147483647, abort);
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

// The byte counter is read as it shows: its name is its text, with what it counts as its
// description, and its text interface gives the same text; the first focus is the site list.
TEST(ProgramAccessibility, TheCounterIsReadAsItShowsAndTheFocusStartsOnTheSiteList) {
    const ScopedEnv trustedKey("MWUPD_TRUSTED_KEY", unusedTrustedKey());
    QWidget owner;
    standalone::TUPDateMwDlg program(&owner);
    EXPECT_EQ(program.focusWidget(), static_cast<QWidget *>(program.FtpSite));
    program.ExpectedSize = 82;
    bool abort = false;
    program.FTPProgress(82, abort);
    QAccessibleInterface *counter = QAccessible::queryAccessibleInterface(program.Panel1);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->role(), QAccessible::StaticText);
    EXPECT_EQ(counter->text(QAccessible::Name), u"82 of 82 bytes");
    EXPECT_EQ(counter->text(QAccessible::Description), u"Bytes received");
    QAccessibleTextInterface *text = counter->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), u"82 of 82 bytes");
    EXPECT_EQ(text->text(6, 8), u"82");
}

} // namespace
