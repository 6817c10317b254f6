// Enter and Space on a real X server, in every dialog of both deliverables: the focused push
// button answers them; the default button takes Enter only from controls that are not
// push buttons.

#include "ftp/UPDFtpDlg.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/support/FtpSite.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/UnusedTrustedKey.h"
#include "tests/xserver/XServer.h"
#include "wizard/UPDateDlg.h"
#include "wizard/UPDedDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// Presses a single key on one control of a dialog through the X server and checks what the dialog
// does with it. Each row of the table names a dialog, a control, a key and the expected outcome;
// the fixture builds the dialog, one step gives the control the focus and presses the key, and
// further steps recognise the outcome and end the dialog. The steps go to a ModalDriver before
// exec(), which does not return until the dialog ends. The FTP session dialog has a test of its
// own, because it needs two presses of Enter in one run.
enum class Form { Wizard, SiteEditor, Program, Selection };

// What a key press must lead to. The two EndsWith values are seen in the modal result alone; the
// others leave the dialog open, so outcomeSteps() must recognise them and end it.
enum class Outcome {
    AsksToConfirm,   // the wizard's "Cancel Marblewing update?"
    OpensSiteEditor, // "Update Sites"
    FetchesListing,  // the listing runs: the wizard's list page, the program's selection
    MarksCancelled,  // the program's first Cancel: its caption turns to "Close"
    AddsMemoLine,    // the site editor's memo takes Enter as a new line
    EndsWithOk,
    EndsWithCancel,
};

// One row of the table. `control` is a name that controlOf() turns into a widget of the dialog
// `form`, so the two must fit together.
struct KeyCase {
    const char *name;
    Form form;
    const char *control;
    const char *key; // as X names it
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Without it a failure would print the bytes of the struct instead of the case's name.
void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.name;
}

// The names keep their namespaces because the wizard and the program both have a TUPDateMwDlg; the
// bare name would not tell the two apart.
const char *className(Form form) {
    switch (form) {
    case Form::Wizard:
        return "wizard::TUPDateMwDlg";
    case Form::SiteEditor:
        return "TUPDeditDlg";
    case Form::Program:
        return "standalone::TUPDateMwDlg";
    case Form::Selection:
        return "standalone::TUPDdirectoryDlg";
    }
    // The switch covers every Form and has no default, so only a value outside the enum gets here.
    return "";
}

// Turns the name from a table row into the widget. Names that are not listed end differently: the
// program gives nullptr, which pressOn() reports, while the site editor falls back to Memo1 and
// the selection to ListBox1. The casts rely on `form` naming the real type of `dialog`; pressOn()
// ensures this by taking the class name and the cast from the same case.
QWidget *controlOf(QWidget *dialog, Form form, const std::string &name) {
    if (form == Form::Wizard || form == Form::SiteEditor) {
        if (form == Form::SiteEditor) {
            auto *editor = static_cast<TUPDeditDlg *>(dialog);
            if (name == "OkBtn")
                return editor->OkBtn;
            if (name == "Button2")
                return editor->Button2;
            return editor->Memo1;
        }
        // Only the wizard gets here: its control is looked up by name, not through a member.
        return part<QWidget>(dialog, name.c_str());
    }
    if (form == Form::Program) {
        auto *program = static_cast<standalone::TUPDateMwDlg *>(dialog);
        const std::pair<const char *, QWidget *> controls[] = {{"FtpSite", program->FtpSite},
                                                               {"CancelBtn", program->CancelBtn},
                                                               {"OkBtn", program->OkBtn},
                                                               {"Panel1", program->Panel1},
                                                               {"EditBtn", program->EditBtn}};
        // `name` is a std::string, so this compares the text and not the two pointers.
        for (const auto &[field, widget] : controls)
            if (name == field)
                return widget;
        return nullptr;
    }
    auto *selection = static_cast<standalone::TUPDdirectoryDlg *>(dialog);
    if (name == "OkBtn")
        return selection->OkBtn;
    if (name == "CancelBtn")
        return selection->CancelBtn;
    return selection->ListBox1;
}

// Gives the control the focus and presses the key through the X server.
ModalDriver::Step pressOn(const KeyCase &c) {
    // The case is captured by value, so the step does not depend on the caller's reference when it
    // runs later, inside exec().
    return on(className(c.form), [c](QWidget *dialog) {
        // The X server sends a key to the window that has the input focus, so a press before the
        // dialog takes input would go elsewhere. Returning false leaves the step to be tried
        // again.
        if (!xserver::takesInput(dialog))
            return false;
        QWidget *control = controlOf(dialog, c.form, c.control);
        // ASSERT_NE cannot be used in a lambda that returns bool, so the failure is recorded here
        // and the null case leaves separately below.
        EXPECT_NE(control, nullptr) << c.control;
        if (control == nullptr)
            return true;
        control->setFocus(Qt::TabFocusReason);
        // focusWidget() is null while no window of the application is active, so this also holds
        // the key back until the focus has really arrived.
        if (QApplication::focusWidget() != control)
            return false;
        xserver::pressKey(c.key);
        return true;
    });
}

// done() ends the dialog's exec() with `result`, whichever button would otherwise have given it.
ModalDriver::Step closeWith(const char *className, int result) {
    return onDo(className, [result](QWidget *w) { static_cast<QDialog *>(w)->done(result); });
}

// The steps that see the outcome happen and then end the dialog with modal result 2.
std::vector<ModalDriver::Step> outcomeSteps(const KeyCase &c) {
    const char *form = className(c.form);
    switch (c.outcome) {
    case Outcome::AsksToConfirm:
        // The message box runs on top of the wizard, so it has to be answered first. It gets No,
        // and the wizard is then ended by a step of its own with result 2.
        return {on("QMessageBox",
                   [](QWidget *w) {
                       EXPECT_EQ(static_cast<QMessageBox *>(w)->text(),
                                 QStringLiteral("Cancel Marblewing update?"));
                       static_cast<QDialog *>(w)->done(QMessageBox::No);
                       return true;
                   }),
                closeWith(form, 2)};
    case Outcome::OpensSiteEditor:
        // Innermost first: the site editor opened by the button is ended before the dialog beneath
        // it.
        return {closeWith("TUPDeditDlg", 2), closeWith(form, 2)};
    case Outcome::FetchesListing:
        // The same outcome looks different in the two deliverables: the wizard turns to another
        // page of the same dialog, while the program opens a second dialog that has to be closed
        // first.
        if (c.form == Form::Wizard)
            return {on(form, [](QWidget *w) {
                if (static_cast<wizard::TUPDateMwDlg *>(w)->Notebook1->currentIndex() !=
                    wizard::TUPDateMwDlg::UpdateListPage)
                    return false;
                static_cast<QDialog *>(w)->done(2);
                return true;
            })};
        return {closeWith("standalone::TUPDdirectoryDlg", 2), closeWith(form, 2)};
    case Outcome::MarksCancelled:
        return {on(form, [](QWidget *w) {
            // The caption is the sign that Cancel was taken. The dialog must still be open at this
            // point, since the step itself ends it with 2.
            if (static_cast<standalone::TUPDateMwDlg *>(w)->CancelBtn->text() != "Close")
                return false;
            static_cast<QDialog *>(w)->done(2);
            return true;
        })};
    case Outcome::AddsMemoLine:
        return {on(form, [](QWidget *w) {
            // Any line break counts, so this rests on the text set in makeForm() being a single
            // line. With a second entry in the memo the step would pass without the Enter.
            if (!static_cast<TUPDeditDlg *>(w)->Memo1->toPlainText().contains(u'\n'))
                return false;
            static_cast<QDialog *>(w)->done(2);
            return true;
        })};
    case Outcome::EndsWithOk:
    case Outcome::EndsWithCancel:
        // No steps: the key itself must end the dialog, and exec() returns the result of the
        // button it pressed.
        return {};
    }
    return {};
}

// Serves a local FTP site and points the dialogs at it through the environment, so that the cases
// that fetch a listing have something to list.
class KeyOnFocusedControl : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override {
        // A skip in SetUp() also keeps the test body from running, so no dialog is opened without
        // an X server.
        if (!xserver::available())
            GTEST_SKIP() << "needs the xcb platform on an X server";
        ASSERT_TRUE(site.isRunning());
        site.addFile(QStringLiteral("pub/marblewing/update.exe"), "MZ update");
    }

    // The dialog of the case, over `owner`, in the state its controls need.
    std::unique_ptr<QDialog> makeForm(Form form) {
        // Each dialog gets `owner` as its parent but belongs to the returned pointer. The test
        // destroys it before the fixture's `owner` goes, so the parent never deletes it a second
        // time.
        switch (form) {
        case Form::Wizard:
            return std::make_unique<wizard::TUPDateMwDlg>(&owner);
        case Form::SiteEditor: {
            auto editor = std::make_unique<TUPDeditDlg>(&owner);
            editor->Memo1->setPlainText(site.siteEntry(QStringLiteral("/pub")));
            return editor;
        }
        case Form::Program:
            return std::make_unique<standalone::TUPDateMwDlg>(&owner);
        case Form::Selection: {
            auto selection = std::make_unique<standalone::TUPDdirectoryDlg>(&owner);
            selection->ListBox1->addItems({QStringLiteral("update.exe          9")});
            selection->ListBox1->setCurrentRow(0); // a row selected: Ok is enabled
            return selection;
        }
        }
        return nullptr;
    }

    // The order of these members matters: `siteHost` is initialised from site.hostName(), so
    // `site` must be declared before it. Destruction runs the other way, and the site outlives the
    // variable that names it.
    FtpSite site;
    ScopedEnv siteHost{"MWUPD_SITE_HOST", site.hostName()};
    ScopedEnv trustedKey{"MWUPD_TRUSTED_KEY", unusedTrustedKey()};
    QWidget owner;
};

// Result 1 stands for Ok and 2 for everything else. WizardCancelEnter, for example, presses Enter
// on Cancel, answers the question with No, and is then ended with 2 by closeWith().
TEST_P(KeyOnFocusedControl, PressesTheFocusedButtonOrElseTheDefault) {
    const KeyCase &c = GetParam();
    std::unique_ptr<QDialog> dialog = makeForm(c.form);
    dialog->move(200, 150);
    // The key press comes first; the outcome steps can only be met after it.
    std::vector<ModalDriver::Step> steps{pressOn(c)};
    for (ModalDriver::Step &step : outcomeSteps(c))
        steps.push_back(std::move(step));
    ModalDriver driver(std::move(steps), 20000);

    const int result = dialog->exec();

    // For EndsWithCancel the 2 must come from the button itself: a plain QDialog::reject() would
    // give 0 and fail here.
    EXPECT_EQ(result, c.outcome == Outcome::EndsWithOk ? 1 : 2);
}

// Enter on a Cancel or Edit button shows that the focused button wins over the default. Enter on
// FtpSite, Panel1 and ListBox1, which are not push buttons, shows that the default button takes
// it; Memo1 is the exception that keeps Enter for itself.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, KeyOnFocusedControl,
    ::testing::Values(
        KeyCase{"WizardCancelEnter", Form::Wizard, "CancelBtn", "Return", Outcome::AsksToConfirm},
        KeyCase{"WizardCancelSpace", Form::Wizard, "CancelBtn", "space", Outcome::AsksToConfirm},
        KeyCase{"WizardEditEnter", Form::Wizard, "EditBtn", "Return", Outcome::OpensSiteEditor},
        KeyCase{"WizardEditSpace", Form::Wizard, "EditBtn", "space", Outcome::OpensSiteEditor},
        KeyCase{"WizardNextSpace", Form::Wizard, "NextBtn", "space", Outcome::FetchesListing},
        KeyCase{"WizardSiteListEnter", Form::Wizard, "FtpSite", "Return", Outcome::FetchesListing},
        KeyCase{"EditorCancelEnter", Form::SiteEditor, "Button2", "Return",
                Outcome::EndsWithCancel},
        KeyCase{"EditorCancelSpace", Form::SiteEditor, "Button2", "space", Outcome::EndsWithCancel},
        KeyCase{"EditorOkSpace", Form::SiteEditor, "OkBtn", "space", Outcome::EndsWithOk},
        KeyCase{"EditorMemoEnter", Form::SiteEditor, "Memo1", "Return", Outcome::AddsMemoLine},
        KeyCase{"ProgramCancelEnter", Form::Program, "CancelBtn", "Return",
                Outcome::MarksCancelled},
        KeyCase{"ProgramCancelSpace", Form::Program, "CancelBtn", "space", Outcome::MarksCancelled},
        KeyCase{"ProgramEditEnter", Form::Program, "EditBtn", "Return", Outcome::OpensSiteEditor},
        KeyCase{"ProgramOkSpace", Form::Program, "OkBtn", "space", Outcome::FetchesListing},
        KeyCase{"ProgramStartFocusEnter", Form::Program, "Panel1", "Return",
                Outcome::FetchesListing},
        KeyCase{"SelectionCancelEnter", Form::Selection, "CancelBtn", "Return",
                Outcome::EndsWithCancel},
        KeyCase{"SelectionCancelSpace", Form::Selection, "CancelBtn", "space",
                Outcome::EndsWithCancel},
        KeyCase{"SelectionOkSpace", Form::Selection, "OkBtn", "space", Outcome::EndsWithOk},
        KeyCase{"SelectionListEnter", Form::Selection, "ListBox1", "Return", Outcome::EndsWithOk}),
    [](const ::testing::TestParamInfo<KeyCase> &keyCase) {
        // The name becomes the end of the test's full name, so it must be unique in the table and
        // hold only letters, digits and underscores.
        return std::string(keyCase.param.name);
    });

// The FTP session dialog has no default button: Enter on its log presses nothing, and Cancel
// (an Esc button) answers Enter only while it has the focus.
TEST(FtpSessionKeys, EnterOnTheLogDoesNotCancelAndOnCancelItDoes) {
    if (!xserver::available())
        GTEST_SKIP() << "needs the xcb platform on an X server";
    QWidget owner;
    TUPDftpDlg dialog(&owner);
    dialog.move(200, 150);
    ModalDriver driver({on("TUPDftpDlg",
                           [&](QWidget *w) {
                               if (!xserver::takesInput(w))
                                   return false;
                               // Nothing has set the focus: the dialog must open with it on the
                               // log.
                               EXPECT_EQ(QApplication::focusWidget(), dialog.Display);
                               EXPECT_FALSE(dialog.CancelBtn->isDefault());
                               xserver::pressKey("Return");
                               // The Tab serves as a marker. Keys arrive in order, so once the
                               // focus has moved to Cancel the Enter before it has been handled,
                               // and an untouched Cancelled flag proves something.
                               xserver::pressKey("Tab"); // arrives after the Enter
                               return true;
                           }),
                        on("TUPDftpDlg",
                           [&](QWidget *) {
                               if (QApplication::focusWidget() != dialog.CancelBtn)
                                   return false;
                               EXPECT_FALSE(dialog.Cancelled) << "Enter on the log cancelled";
                               // Qt makes an autoDefault button the default when it gets the
                               // focus. That must not happen here, so the next Enter can work only
                               // through the focus.
                               EXPECT_FALSE(dialog.CancelBtn->isDefault());
                               xserver::pressKey("Return");
                               return true;
                           })},
                       20000);

    // Only the second Enter can end the dialog with this result, since the step before it found
    // Cancelled still false.
    EXPECT_EQ(dialog.exec(), TUPDftpDlg::kCancelled);
    EXPECT_TRUE(dialog.Cancelled);
}

} // namespace
