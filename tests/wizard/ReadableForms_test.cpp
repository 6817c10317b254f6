// The library's forms for every desktop user: each text reads on its background in the
// default and in a dark palette, also one that comes while the form is open, and a screen
// reader finds a name for every label and every control that takes the focus.

#include "ftp/UPDFtpDlg.h"
#include "tests/support/FormTables.h"
#include "wizard/UPDateDlg.h"
#include "wizard/UPDedDlg.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const FormCase kForms[] = {
    {"Wizard",
     [](QWidget *owner) {
         return std::make_unique<wizard::TUPDateMwDlg>(owner);
     }},
    {"WizardLastPage", [](QWidget *owner) { return std::make_unique<wizard::TUPDateMwDlg>(owner); },
     [](QDialog *form) {
         static_cast<wizard::TUPDateMwDlg *>(form)->NextBtn->setText(
             wizard::TUPDateMwDlg::tr("Run Setup"));
     }},
    {"FtpSession", [](QWidget *owner) { return std::make_unique<TUPDftpDlg>(owner); },
     [](QDialog *form) {
         auto *session = static_cast<TUPDftpDlg *>(form);
         session->ExpectedSize = 2147483647;
         bool abort = false;
         session->FTPProgress(2147483647, abort);
     }},
    {"SiteEditor",
     [](QWidget *owner) {
         return std::make_unique<TUPDeditDlg>(owner);
     }},
};

MW_FORM_TABLES(kForms);

// The list's columns are told with it, and the "..." button is read as what it does.
TEST(WizardAccessibility, TheListTellsItsColumnsAndTheEditButtonItsTask) {
    QWidget owner;
    wizard::TUPDateMwDlg wizard(&owner);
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
