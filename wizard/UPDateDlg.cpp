#include "wizard/UPDateDlg.h"

#include "common/core/Settings.h"
#include "common/core/UpdatePaths.h"
#include "common/formkit/ErrorBox.h"
#include "common/formkit/WindowHelpers.h"
#include "common/utility/UPDutil.h"
#include "ftp/ListingParser.h"
#include "ftp/UPDFtpDlg.h"
#include "wizard/UPDedDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace wizard {

namespace {

constexpr int kRowHeight = 16;

QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &placement, int pixelSize) {
    auto *label = new QLabel(text, parent);
    label->setGeometry(placement);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(sansFont(pixelSize));
    return label;
}

// The introduction's lines, the first paragraph and the second apart by an empty line. The
// first names the directory this run saves updates in.
QString introduction() {
    return TUPDateMwDlg::tr("This wizard will download and start the install process for \n"
                            "Marblewing updates. Downloaded files will be placed in \n"
                            "%1.\n"
                            "\n"
                            "Select an FTP site from the drop-down list below. Then click the \n"
                            "'Next' button and I'll go online to get a list of updates available \n"
                            "there. ")
        .arg(updatesDirectory());
}

} // namespace

TUPDateMwDlg::TUPDateMwDlg(QWidget *owner)
    : ModalForm(owner) {
    setWindowTitle(tr(" Update Wizard"));
    setFont(sansFont(11));
    setFixedSize(457, 306);

    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(16, 16, 425, 241);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    CancelBtn = makeButton(this, tr("Cancel"), QRect(368, 272, 75, 25));
    setCancelButton(CancelBtn); // Esc asks for confirmation like the button; the close box does not
    NextBtn = makeButton(this, tr("Next"), QRect(280, 272, 75, 25));
    NextBtn->setDefault(true);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setGeometry(24, 48, 409, 193);
    const QStringList pageNames = {QStringLiteral("Start"), QStringLiteral("GetUpdateList"),
                                   QStringLiteral("GetUpdate")};
    for (const QString &name : pageNames) {
        auto *page = new QWidget(Notebook1);
        page->setObjectName(name);
        Notebook1->addWidget(page);
    }

    BackBtn = makeButton(this, tr("Back"), QRect(192, 272, 75, 25));
    BackBtn->setEnabled(false);

    Label2 = new QLabel(QStringLiteral("Marblewing Update Express"), this);
    Label2->setGeometry(32, 24, 249, 25);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setFont(faceFont(QStringLiteral("Times New Roman"), QFont::Serif, 21));
    setReadableColour(Label2, QPalette::WindowText, Qt::blue);

    buildStartPage(Notebook1->widget(StartPage));
    buildUpdateListPage(Notebook1->widget(UpdateListPage));
    buildUpdatePage(Notebook1->widget(UpdatePage));

    // The controls carry their field names, as the form's components do.
    const std::pair<QObject *, const char *> names[] = {
        {Bevel1, "Bevel1"},       {CancelBtn, "CancelBtn"},
        {NextBtn, "NextBtn"},     {Notebook1, "Notebook1"},
        {BackBtn, "BackBtn"},     {Label2, "Label2"},
        {RichEdit1, "RichEdit1"}, {Panel3, "Panel3"},
        {ListBox1, "ListBox1"},   {HeaderControl1, "HeaderControl1"},
        {FtpSite, "FtpSite"},     {EditBtn, "EditBtn"},
        {Label1, "Label1"},       {Label3, "Label3"},
        {Label4, "Label4"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));

    setTabOrder(CancelBtn, NextBtn);
    setTabOrder(NextBtn, FtpSite);
    setTabOrder(FtpSite, EditBtn);
    setTabOrder(EditBtn, ListBox1);
    setTabOrder(ListBox1, BackBtn);

    connect(NextBtn, &QPushButton::clicked, this, guarded(this, &TUPDateMwDlg::NextBtnClick));
    connect(BackBtn, &QPushButton::clicked, this, guarded(this, &TUPDateMwDlg::BackBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this, guarded(this, &TUPDateMwDlg::CancelBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, guarded(this, &TUPDateMwDlg::EditBtnClick));
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            guarded(this, &TUPDateMwDlg::ListBox1Click));

    Notebook1->setCurrentIndex(StartPage);
    settings_ = Settings::load();
    FtpSite->addItem(settings_.defaultSiteEntry());
    FtpSite->setCurrentIndex(0);
    NextBtn->setFocus();
    // Settings that cannot be used keep the wizard from fetching anything; the message box
    // that names them opens with the wizard.
    NextBtn->setEnabled(settings_.usable());
}

void TUPDateMwDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (!settings_.usable() && !settingsProblemsShown_) {
        settingsProblemsShown_ = true;
        QTimer::singleShot(0, this, guarded(this, &TUPDateMwDlg::showSettingsProblems));
    }
}

void TUPDateMwDlg::tellError(QWidget *owner, const QString &text, RunEnd end) {
    runLog_.add(text);
    runLog_.setEnd(end);
    showErrorBox(owner, text);
}

void TUPDateMwDlg::showSettingsProblems() {
    tellError(this,
              tr("The update settings cannot be used:\n\n%1\n\nNothing is fetched until "
                 "they are mended.")
                  .arg(settings_.problems.join(u'\n')),
              RunEnd::Refused);
}

void TUPDateMwDlg::buildStartPage(QWidget *page) {
    RichEdit1 = new QTextEdit(page);
    RichEdit1->setGeometry(8, 8, 393, 113);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    // Read-only and out of reach of focus and mouse, like a disabled control, but the text
    // keeps the window's text colour, on the window's background.
    RichEdit1->setReadOnly(true);
    RichEdit1->setTextInteractionFlags(Qt::NoTextInteraction);
    RichEdit1->setFocusPolicy(Qt::NoFocus);
    RichEdit1->setAttribute(Qt::WA_TransparentForMouseEvents);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->viewport()->setAutoFillBackground(false);
    RichEdit1->setFont(sansFont(13));
    setReadableColour(RichEdit1, QPalette::Text);
    RichEdit1->setAccessibleName(tr("Introduction"));
    RichEdit1->setPlainText(introduction());

    FtpSite = new QComboBox(page);
    FtpSite->setGeometry(9, 137, 312, 24);
    FtpSite->setEditable(false);
    FtpSite->setFont(sansFont(13));
    setItemHeight(FtpSite, kRowHeight);
    FtpSite->setToolTip(tr("Get the Marblewing update from this site"));
    FtpSite->setAccessibleName(tr("Update site"));
    FtpSite->setAccessibleDescription(FtpSite->toolTip());
    FtpSite->installEventFilter(this);

    EditBtn = makeButton(page, QStringLiteral("..."), QRect(322, 138, 23, 22));
    EditBtn->setToolTip(tr("Edit the list of MW download sites"));
    EditBtn->setAccessibleName(tr("Edit sites"));
    EditBtn->setAccessibleDescription(EditBtn->toolTip());
    EditBtn->installEventFilter(this);
}

void TUPDateMwDlg::buildUpdateListPage(QWidget *page) {
    Label1 = makeLabel(page,
                       tr("With your mouse, select the update you wish to download "
                          "and install. Then click 'Next' and I'll retrieve the file."),
                       QRect(8, 8, 385, 33), 13);
    Label1->setWordWrap(true);

    Panel3 = new QFrame(page);
    Panel3->setGeometry(8, 48, 393, 113);
    Panel3->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel3->setLineWidth(1);
    auto *layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    HeaderControl1 = new QHeaderView(Qt::Horizontal, Panel3);
    auto *sections = new QStandardItemModel(0, 3, HeaderControl1);
    sections->setHorizontalHeaderLabels({tr("Name"), tr("Size"), {}});
    HeaderControl1->setModel(sections);
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    HeaderControl1->resizeSection(0, 102);
    HeaderControl1->resizeSection(1, 159);
    HeaderControl1->resizeSection(2, 128);
    HeaderControl1->setFixedHeight(17);
    HeaderControl1->setFont(sansFont(13));
    HeaderControl1->setFocusPolicy(Qt::NoFocus);
    HeaderControl1->setAccessibleName(tr("Columns"));
    HeaderControl1->setAccessibleDescription(tr("Name, Size"));
    layout->addWidget(HeaderControl1);

    ListBox1 = new QListWidget(Panel3);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFont(fixedPitchFont(13));
    ListBox1->setAccessibleName(tr("Updates"));
    ListBox1->setAccessibleDescription(tr("Columns: Name, Size (bytes)"));
    setItemHeight(ListBox1, kRowHeight);
    startWithNoCurrentRow(ListBox1);
    layout->addWidget(ListBox1); // fills the panel below the header
}

void TUPDateMwDlg::buildUpdatePage(QWidget *page) {
    Label4 = makeLabel(page, tr("That's it!  We got the file!"), QRect(8, 8, 193, 25), 16);
    Label3 = makeLabel(page, tr("Run the Marblewing Setup program, and you're finished."),
                       QRect(8, 40, 393, 25), 13);
    Label3->setWordWrap(true);
}

QList<ListingRow> TUPDateMwDlg::sortedRows(QList<ListingRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ListingRow &a, const ListingRow &b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

void TUPDateMwDlg::NextBtnClick() {
    switch (Notebook1->currentIndex()) {
    case StartPage:
        fetchListing();
        break;
    case UpdateListPage:
        fetchUpdate();
        break;
    case UpdatePage:
        runSetup();
        break;
    default:
        break;
    }
}

void TUPDateMwDlg::fetchListing() {
    if (!settings_.usable()) {
        showSettingsProblems();
        return;
    }
    const QString site = selectedSite(FtpSite);
    // Emptied before the fetch, so that a request that cannot even start leaves it empty.
    ListBox1->clear();
    QList<ListingRow> rows;
    if (!FetchListing(this, site, rows, settings_, &runLog_))
        return;
    for (const ListingRow &row : sortedRows(rows)) {
        auto *item = new QListWidgetItem(row.text, ListBox1);
        item->setData(Qt::UserRole, QVariant::fromValue(row));
    }
    // An empty list says why, in a row that cannot be chosen.
    if (rows.isEmpty()) {
        auto *note = new QListWidgetItem(noUpdateListedText(), ListBox1);
        note->setFlags(Qt::NoItemFlags);
    }
    ListBox1->clearSelection();
    ListBox1->setCurrentRow(-1);
    handlePendingEventsButInput();
    blockingPause(300);
    CancelBtn->setEnabled(true);
    NextBtn->setEnabled(false);
    BackBtn->setEnabled(true);
    Notebook1->setCurrentIndex(UpdateListPage);
    PlayBeep(MB_OK);
}

void TUPDateMwDlg::fetchUpdate() {
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    // The row's name as the server sent it, spaces and bytes kept: not read from the text.
    const ListingRow row = selected.first()->data(Qt::UserRole).value<ListingRow>();
    SelectedFileName = row.fileName;
    // The name comes from the server: the session refuses one that is not a plain file name
    // (FetchFile tells it in a message box and the run's log), so no path is made of it here.
    const QString localPath = updateFilePath(SelectedFileName).value_or(QString());
    if (!FetchFile(this, selectedSite(FtpSite), SelectedFileName, row.size, localPath, &Verified,
                   settings_, &runLog_))
        return;
    handlePendingEventsButInput();
    blockingPause(300);
    NextBtn->setEnabled(true);
    NextBtn->setText(tr("Run Setup"));
    BackBtn->setEnabled(false);
    Notebook1->setCurrentIndex(UpdatePage);
    NextBtn->setFocus(); // the list that had it is gone: Enter is "Run Setup"
    // "Run Setup" is where the pointer pressed Next: the rest of a double-click is dropped.
    ignorePressesForAMoment(NextBtn);
    PlayBeep(MB_OK);
}

void TUPDateMwDlg::runSetup() {
    hide();
    blockingPause(200);
    // The file the download verified, in the directory it was verified in; never a path
    // worked out again.
    const UpdateStart setup = startVerifiedUpdate(Verified);
    if (!setup.started()) {
        // The host is asked to quit only when its update is running.
        tellError(parentWidget(), setup.result.errorText(), RunEnd::Failed);
        done(kCancelled);
        return;
    }
    runLog_.setEnd(RunEnd::UpdateStarted);
    PostQuitRequest();
    done(kFinished);
}

void TUPDateMwDlg::BackBtnClick() {
    Notebook1->setCurrentIndex(StartPage);
    NextBtn->setEnabled(true);
    BackBtn->setEnabled(false);
    CancelBtn->setEnabled(true);
    NextBtn->setFocus(); // as on the first showing of the page, not on the disabled Back
}

void TUPDateMwDlg::CancelBtnClick() {
    QMessageBox confirm(QMessageBox::NoIcon, tr("Confirm"), tr("Cancel Marblewing update?"),
                        QMessageBox::Yes | QMessageBox::No, this);
    confirm.setTextFormat(Qt::PlainText);
    confirm.setDefaultButton(QMessageBox::Yes);
    if (confirm.exec() == QMessageBox::Yes)
        done(kCancelled);
}

void TUPDateMwDlg::ListBox1Click() {
    // Only the user's choice on the list page moves the Next button; emptying the list for
    // a new fetch does not.
    if (Notebook1->currentIndex() == UpdateListPage)
        NextBtn->setEnabled(!ListBox1->selectedItems().isEmpty());
}

void TUPDateMwDlg::EditBtnClick() {
    editSiteList(this, FtpSite, SiteSelectionAfterEdit::FirstEntry);
}

bool TUPDateMwDlg::eventFilter(QObject *watched, QEvent *event) {
    // The hint texts are kept with their controls, but hints are not switched on.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace wizard
