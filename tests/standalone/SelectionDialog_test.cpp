// The update selection step: the listing file's updates as rows in file order, nothing
// selected, Ok only while a row is selected, and what each way of leaving gives back.

#include "common/core/LocalFiles.h"
#include "ftp/ListingParser.h"
#include "standalone/UPDateDlg.h"
#include "standalone/UPDdirDlg.h"
#include "tests/standalone/ProgramTestSupport.h"
#include "tests/support/ScriptedFtpServer.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using standalone::TUPDateMwDlg;
using standalone::TUPDdirectoryDlg;

namespace {

// The rows pin three things at once. The line ends differ (CRLF, LF, a lone CR after the last
// line), so the parser must take each of them. UPDATE.EXE and upd.exe both count as updates, so
// the ending matches in either case, while readme.txt has to drop out. The names are not in
// alphabetical order, so a sorted list would not pass for file order.
const QByteArray kListing = "-rw-r--r--   1 ftp ftp   1234567 Jan 01 12:00 UPDATE.EXE\r\n"
                            "-rw-r--r--   1 ftp ftp       100 Jan 01 12:00 readme.txt\r\n"
                            "-rw-r--r--   1 ftp ftp    123456 Jan 01 12:00 upd.exe\n"
                            "-rw-r--r--   1 ftp ftp        42 Jan 01 12:00 alpha.exe\r";

// Name and size are padded to 20 characters together, so the sizes end in one column: "upd.exe"
// (7), 7 blanks and "123456" (6). Index 1 here is the listing's third line, because readme.txt has
// no row.
const QStringList kRows = {
    QStringLiteral("UPDATE.EXE   1234567"),
    QStringLiteral("upd.exe       123456"),
    QStringLiteral("alpha.exe         42"),
};

// Lists kListing from a scripted server through the dialog's session, as Ok does, and
// leaves its listing file for ChooseUpdate.
void listInto(TUPDateMwDlg &owner, ScriptedFtpServer &server) {
    // The payload has to be in place before list() is called, since that call starts the transfer
    // that fetches it.
    server.payload = kListing;
    bool listed = false;
    owner.session().onFinished = [&](const UpdateSession::Result &) {
        listed = true;
    };
    // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void.
    ASSERT_TRUE(owner.session().list(server.hostName()).ok());
    // list() only reports that the transfer started; its end comes later through onFinished, and
    // ChooseUpdate needs the finished listing.
    ASSERT_TRUE(waitUntil([&] { return listed; }));
}

// visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the list
// widget around it.
void clickRow(QListWidget *list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// The text of the chosen row, nothing when none was chosen.
std::optional<QString> chosenText(const std::optional<ListingRow> &row) {
    // The explicit optional gives both branches one type; a bare QString and nullopt have none in
    // common.
    return row ? std::optional<QString>(row->text) : std::nullopt;
}

// One way to leave the dialog. The act must end the dialog itself, because ChooseUpdate does not
// return while it is open; an empty expected value means that nothing was chosen.
struct Leaving {
    const char *name;
    std::function<void(TUPDdirectoryDlg *)> act;
    std::optional<QString> expected;
};

// ProgramTest already is a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class SelectionTest : public ProgramTest, public ::testing::WithParamInterface<Leaving> {};

// ChooseUpdate blocks while its dialog is open, so the checks of the open dialog run in the
// driver's callback, from inside that call, and only the result is checked after it.
TEST_P(SelectionTest, ShowsRowsInFileOrderAndGivesBackTheChoice) {
    TUPDateMwDlg owner(nullptr);
    ScriptedFtpServer server;
    listInto(owner, server);
    // The path is kept now because the file itself is expected to be gone by the time the dialog
    // shows.
    const QString path = owner.session().listingPath();
    // Host and directory are set after the listing came from the scripted server, so here they
    // only serve the window title: "srv" followed by "/pub/marblewing".
    owner.FTP->HostName = QStringLiteral("srv");
    owner.FTP->HostDirName = QStringLiteral("/pub/marblewing");
    // The driver has to exist before ChooseUpdate is called, as nothing after that call runs until
    // the dialog is closed.
    ModalDriver driver({when(
        "the selection dialog", [] { return topModal<TUPDdirectoryDlg>(); },
        [&] {
            TUPDdirectoryDlg *dialog = topModal<TUPDdirectoryDlg>();
            QStringList rows;
            for (int i = 0; i < dialog->ListBox1->count(); ++i)
                rows << dialog->ListBox1->item(i)->text();
            EXPECT_EQ(rows, kRows);
            EXPECT_TRUE(dialog->ListBox1->selectedItems().isEmpty());
            EXPECT_FALSE(dialog->OkBtn->isEnabled());
            EXPECT_EQ(dialog->windowTitle(), u"srv/pub/marblewing");
            // The listing file is already removed while the dialog is open, so the rows must not
            // depend on it any more.
            EXPECT_FALSE(LocalFiles::fileExists(path));
            // Enlarging the dialog by 80 by 60 pixels must neither move nor stretch the panel.
            const QRect panel = dialog->Panel1->geometry();
            dialog->resize(dialog->width() + 80, dialog->height() + 60);
            EXPECT_EQ(dialog->Panel1->geometry(), panel);
            // This comes last because it closes the dialog, after which the pointer must not be
            // used.
            GetParam().act(dialog);
        })});
    EXPECT_EQ(chosenText(owner.ChooseUpdate()), GetParam().expected);
    EXPECT_FALSE(LocalFiles::fileExists(path));
}

// The expected values are copied from kRows during static initialisation, which runs from top to
// bottom within a file, so this table has to stay below kRows.
const Leaving kLeavings[] = {
    {"OkAfterClick",
     [](TUPDdirectoryDlg *d) {
         clickRow(d->ListBox1, 1);
         EXPECT_TRUE(d->OkBtn->isEnabled());
         QTest::mouseClick(d->OkBtn, Qt::LeftButton);
     },
     kRows[1]},
    {"EnterAfterArrowKey",
     [](TUPDdirectoryDlg *d) {
         // The click selects row 2 and the Up key moves to row 1. Expecting kRows[1] shows that
         // Return gives back the moved selection and not the clicked row.
         clickRow(d->ListBox1, 2);
         QTest::keyClick(d->ListBox1, Qt::Key_Up);
         EXPECT_TRUE(d->OkBtn->isEnabled());
         QTest::keyClick(d->ListBox1, Qt::Key_Return);
     },
     kRows[1]},
    {"FirstDownSelectsTheFirstRow",
     [](TUPDdirectoryDlg *d) {
         // The first focus is the panel's, which hands it to the list.
         QWidget *focused = d->focusWidget();
         EXPECT_EQ(focused, d->ListBox1);
         // The key goes to whichever widget has the focus, as a user's first key press would; the
         // dialog stands in when there is none, so that keyClick gets no null widget.
         QTest::keyClick(focused != nullptr ? focused : d, Qt::Key_Down);
         EXPECT_EQ(d->ListBox1->currentRow(), 0);
         EXPECT_TRUE(d->ListBox1->item(0)->isSelected());
         EXPECT_TRUE(d->OkBtn->isEnabled());
         QTest::keyClick(d->ListBox1, Qt::Key_Return);
     },
     kRows[0]},
    {"DoubleClickOnlySelects",
     [](TUPDdirectoryDlg *d) {
         const QPoint at = d->ListBox1->visualItemRect(d->ListBox1->item(0)).center();
         QTest::mouseDClick(d->ListBox1->viewport(), Qt::LeftButton, {}, at);
         // The dialog is still the top modal one, so the double click selected the row without
         // accepting it; Ok is needed to leave.
         EXPECT_EQ(topModal<TUPDdirectoryDlg>(), d);
         EXPECT_TRUE(d->OkBtn->isEnabled());
         QTest::mouseClick(d->OkBtn, Qt::LeftButton);
     },
     kRows[0]},
    {"CancelWithRowSelected",
     [](TUPDdirectoryDlg *d) {
         // A row is selected first, so that an empty result can only come from the way of leaving
         // and not from a missing selection.
         clickRow(d->ListBox1, 0);
         QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
     },
     std::nullopt},
    {"CloseBoxWithRowSelected",
     [](TUPDdirectoryDlg *d) {
         clickRow(d->ListBox1, 0);
         d->close();
     },
     std::nullopt},
    {"EscDoesNothing",
     [](TUPDdirectoryDlg *d) {
         clickRow(d->ListBox1, 0);
         QTest::keyClick(d, Qt::Key_Escape);
         EXPECT_EQ(topModal<TUPDdirectoryDlg>(), d);
         EXPECT_TRUE(d->isVisible());
         // Esc left the dialog open, so Cancel has to end it; otherwise ChooseUpdate would not
         // return.
         QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
     },
     std::nullopt},
};

// The name becomes part of the test's name, so each one must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Leavings, SelectionTest, ::testing::ValuesIn(kLeavings),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// A listing without an update: the dialog says so where it asks for a choice, and Ok stays
// disabled.
TEST_F(ProgramTest, EmptySiteSaysItListsNoUpdate) {
    TUPDateMwDlg owner(nullptr);
    ScriptedFtpServer server;
    server.payload = "-rw-r--r--   1 ftp ftp       100 Jan 01 12:00 readme.txt\r\n";
    bool listed = false;
    owner.session().onFinished = [&](const UpdateSession::Result &) {
        listed = true;
    };
    ASSERT_TRUE(owner.session().list(server.hostName()).ok());
    ASSERT_TRUE(waitUntil([&] { return listed; }));
    QString label;
    // Both start values are the opposite of what is expected, so the test fails if the dialog
    // never appears and the timer never fills them in.
    bool okEnabled = true;
    int rows = -1;
    // The timer fires inside the dialog's own event loop, reads what is shown and then cancels,
    // which lets ChooseUpdate return.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (TUPDdirectoryDlg *d = topModal<TUPDdirectoryDlg>()) {
            label = d->Label1->text();
            okEnabled = d->OkBtn->isEnabled();
            rows = d->ListBox1->count();
            QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
        }
    });
    guard.start(20);
    EXPECT_FALSE(owner.ChooseUpdate().has_value());
    // The first check ties the label to the shared text, the second pins the wording itself.
    EXPECT_EQ(label, noUpdateListedText());
    EXPECT_EQ(label, u"The site lists no update (no file ending in .exe).");
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(rows, 0);
}

// No list() call comes before ChooseUpdate here, so the session has no listing to offer.
TEST_F(ProgramTest, NoListingFileShowsNoSelectionDialog) {
    TUPDateMwDlg owner(nullptr);
    bool shown = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (topModal<TUPDdirectoryDlg>()) {
            shown = true;
            // Closing a dialog that should not be there lets ChooseUpdate return, so the test
            // fails instead of hanging.
            closeAllDialogs();
        }
    });
    guard.start(20);
    EXPECT_FALSE(owner.ChooseUpdate().has_value());
    EXPECT_FALSE(shown);
}

} // namespace
