#include "standalone/UPDateDlg.h"

#include "common/core/Settings.h"
#include "common/core/UpdatePaths.h"
#include "common/formkit/CounterLabel.h"
#include "common/formkit/ErrorBox.h"
#include "common/formkit/FormKit.h"
#include "common/formkit/SessionLog.h"
#include "common/formkit/WindowHelpers.h"
#include "common/utility/UPDutil.h"
#include "ftp/ListingParser.h"
#include "ftp/TransferMeter.h"
#include "wizard/UPDedDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace standalone {

TUPDateMwDlg *UPDateMwDlg = nullptr;

namespace {

// The caption Cancel takes once nothing is left to cancel.
QString closeCaption() {
    return TUPDateMwDlg::tr("Close");
}

// The log is 113 pixels high over the progress bar, and 89 during a download to uncover it.
constexpr int kLogWidth = 297;
constexpr int kLogHeight = 113;
constexpr int kLogHeightWithBar = 89;

} // namespace

TUPDateMwDlg::TUPDateMwDlg(QWidget *owner)
    : ModalForm(owner) {
    setWindowTitle(QStringLiteral("Marblewing Update Express"));
    setFont(sansFont(11));
    setFixedSize(361, 258);
    const QFont largeFont = sansFont(13);

    // Created in the form's order: where two controls overlap, the later one lies on top.
    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(16, 16, 329, 193);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Label1 = new QLabel(tr("&Get update from:"), this);
    Label1->setGeometry(32, 28, 209, 21);
    Label1->setFont(largeFont);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(32, 176, 297, 16);
    ProgressBar->setRange(0, 100);
    // The bar has the room for the percentage, the rate and the time left.
    ProgressBar->setTextVisible(true);
    ProgressBar->setAlignment(Qt::AlignCenter);
    ProgressBar->setFormat(QStringLiteral("%p%"));
    ProgressBar->setFocusPolicy(Qt::NoFocus);
    ProgressBar->setAccessibleName(tr("Download progress"));

    FtpSite = new QComboBox(this);
    FtpSite->setGeometry(32, 48, 273, 24);
    FtpSite->setEditable(false);
    FtpSite->setFont(largeFont);
    setItemHeight(FtpSite, 16);
    FtpSite->setToolTip(tr("Get the Marblewing update from this site"));
    FtpSite->setAccessibleName(tr("Update site"));
    FtpSite->setAccessibleDescription(FtpSite->toolTip());
    Label1->setBuddy(FtpSite);

    CancelBtn = makeButton(this, tr("Cancel"), QRect(272, 224, 75, 25));
    setCancelButton(CancelBtn); // Esc presses it; the close box ends the dialog at once
    connect(CancelBtn, &QPushButton::clicked, this, guarded(this, &TUPDateMwDlg::CancelBtnClick));

    OkBtn = makeButton(this, tr("Ok"), QRect(184, 224, 75, 25));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, guarded(this, &TUPDateMwDlg::OkBtnClick));

    Panel1 = new CounterLabel(tr("Bytes received"), this);
    Panel1->setGeometry(16, 222, 145, 17);
    Panel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    display = new SessionLog(this);
    display->setGeometry(32, 80, kLogWidth, kLogHeight);
    display->hide();

    MsgTxt = new QLabel(this);
    MsgTxt->setGeometry(24, 80, 313, 121);
    MsgTxt->setTextFormat(Qt::PlainText);
    // One paragraph that wraps at the box's width in whatever face the desktop gives. It
    // names the directory this run saves updates in.
    const QString introduction =
        tr("This utility will download and start the install process for Marblewing "
           "updates. Downloaded files will be placed in %1. If this directory doesn't "
           "exist it will be created. Click the Ok button to retrieve a list of "
           "distribution files that are available.");
    MsgTxt->setText(introduction.arg(updatesDirectory()));
    MsgTxt->setWordWrap(true);
    MsgTxt->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MsgTxt->setFont(largeFont);
    MsgTxt->setAutoFillBackground(true); // covers the log that lies below it
    MsgTxt->setFocusPolicy(Qt::NoFocus);

    EditBtn = makeButton(this, QStringLiteral("..."), QRect(306, 49, 23, 22));
    EditBtn->setToolTip(tr("Edit the list of MW download sites"));
    EditBtn->setAccessibleName(tr("Edit sites"));
    EditBtn->setAccessibleDescription(EditBtn->toolTip());
    connect(EditBtn, &QPushButton::clicked, this, guarded(this, &TUPDateMwDlg::EditBtnClick));

    setTabOrder(FtpSite, CancelBtn);
    setTabOrder(CancelBtn, OkBtn);
    setTabOrder(OkBtn, display);
    setTabOrder(display, EditBtn);

    settings_ = Settings::load();
    session_ = std::make_unique<UpdateSession>(settings_);
    session_->setOnDisplay(guarded(this, &TUPDateMwDlg::FTPDisplay));
    session_->setOnSessionEvents(guarded(this, &TUPDateMwDlg::FTPSessionConnected),
                                 guarded(this, &TUPDateMwDlg::FTPSessionClosed));
    session_->onProgress = [this](qint64 count, const QString &rate, bool &abort) {
        runGuarded(this, [&] { FTPProgress(count, abort, rate); });
    };
    session_->onStage = guarded(this, &TUPDateMwDlg::stageEntered);
    session_->onFinished = guarded(this, &TUPDateMwDlg::FTPRequestDone);
    FTP = session_->client();

    FtpSite->addItem(settings_.defaultSiteEntry());
    FtpSite->setCurrentIndex(0);
    display->move(32, 80);
    ProgressBar->setValue(0);
    Panel1->clear();
    showSettingsProblems();
    focusFirstControl();
}

// The first control of the tab order that takes the focus now: the site list, else Ok
// (Ready again), else Cancel.
void TUPDateMwDlg::focusFirstControl() {
    for (QWidget *control : {static_cast<QWidget *>(FtpSite), static_cast<QWidget *>(OkBtn),
                             static_cast<QWidget *>(CancelBtn)})
        if (control->isEnabled()) {
            control->setFocus();
            return;
        }
}

// Settings that cannot be used are told in the log as the dialog opens, and nothing can be
// fetched: the user mends the file or variable named and starts again.
void TUPDateMwDlg::showSettingsProblems() {
    if (settings_.usable())
        return;
    MsgTxt->hide();
    display->show();
    for (const QString &problem : settings_.problems)
        appendToLog(problem);
    runLog_.setEnd(RunEnd::Refused);
    OkBtn->setEnabled(false);
    EditBtn->setEnabled(false);
    FtpSite->setEnabled(false);
    offerCloseOnly();
}

TUPDateMwDlg::~TUPDateMwDlg() {
    // A request still running is dropped with the session, before the controls go.
    session_.reset();
    FTP = nullptr;
}

void TUPDateMwDlg::logLine(const QString &line) {
    QString msg = line;
    FTPDisplay(msg);
}

void TUPDateMwDlg::appendToLog(const QString &line) {
    display->addLine(line);
    runLog_.add(line);
}

void TUPDateMwDlg::clearLog() {
    display->clearLines();
}

void TUPDateMwDlg::FTPDisplay(QString &msg) {
    if (Cancelled)
        return;
    // The component's own status lines begin with '!'; the log marks them like replies.
    if (!msg.isEmpty() && msg[0] == u'!')
        msg[0] = u'<';
    appendToLog(msg);
}

void TUPDateMwDlg::FTPProgress(qint64 count, bool &abort, const QString &rate) {
    if (Cancelled)
        abort = true;
    if (abort || ExpectedSize <= 0)
        return;
    showCount(count, rate);
}

void TUPDateMwDlg::showCount(qint64 count, const QString &rate) {
    // The exact count while it fits the counter, else the sizes in binary units.
    Panel1->showFitting(
        tr("%1 bytes").arg(countOfExpectedText(count, ExpectedSize)),
        countOfExpectedText(byteSizeText(count), byteSizeText(static_cast<qint64>(ExpectedSize))));
    // The bar has the room for the rate and the time left, beside its percentage.
    const QString format = rate.isEmpty() ? QStringLiteral("%p%") : QStringLiteral("%p%   ") + rate;
    if (ProgressBar->format() != format) {
        ProgressBar->setFormat(format);
        ProgressBar->setAccessibleDescription(rate);
    }
    ProgressBar->setValue(percentOfExpected(count, ExpectedSize));
    LastCount = count;
}

// The end of a request. A failed one's lines go through the trace, like any of its lines;
// what a cancelled or refused download deleted shows even once cancelled.
void TUPDateMwDlg::FTPRequestDone(const UpdateSession::Result &result) {
    using Kind = UpdateSession::Result::Kind;
    ErrorCode = result.error;
    endRate();
    switch (result.kind) {
    case Kind::Listed:
        // After the client's socket handler that reported the end has returned: the pause
        // and the selection dialog's modal loop must not run inside it.
        QTimer::singleShot(0, this, guarded(this, [this] { listingArrived(); }));
        return;
    case Kind::Verified:
        startUpdate();
        return;
    case Kind::Failed:
        for (const QString &line : result.lines)
            logLine(line);
        runLog_.setEnd(Cancelled ? RunEnd::Cancelled : RunEnd::Failed);
        return;
    case Kind::Cancelled:
        for (const QString &line : result.lines)
            appendToLog(line);
        Done = true;
        runLog_.setEnd(RunEnd::Cancelled);
        return;
    case Kind::Refused:
        for (const QString &line : result.lines)
            appendToLog(line);
        offerCloseOnly();
        runLog_.setEnd(RunEnd::Refused);
        return;
    }
}

void TUPDateMwDlg::FTPSessionConnected(quint16 /*Error*/) {}

void TUPDateMwDlg::FTPSessionClosed(quint16 /*Error*/) {}

void TUPDateMwDlg::stageEntered(UpdateSession::Stage stage) {
    if (stage == UpdateSession::Stage::Signature) {
        ExpectedSize = 0.0; // the progress line and the bar keep showing the update's transfer
        endRate();
    }
}

// The transfer has ended: the bar keeps its share, without a rate or a time left.
void TUPDateMwDlg::endRate() {
    ProgressBar->setFormat(QStringLiteral("%p%"));
    ProgressBar->setAccessibleDescription(QString());
}

void TUPDateMwDlg::listingArrived() {
    logLine(QString());
    logLine(tr("OK..."));
    PlayBeep(MB_OK);
    blockingPause(1000);
    Done = true;
    const std::optional<ListingRow> row = ChooseUpdate();
    if (!row)
        showStartView();
    else
        startDownload(*row);
}

// Ready again: only Ok is enabled, so another listing comes from the same site.
void TUPDateMwDlg::showStartView() {
    clearLog();
    MsgTxt->show();
    MsgTxt->raise();
    display->resize(kLogWidth, kLogHeight);
    OkBtn->setEnabled(true);
    focusFirstControl();
    // The selection dialog's buttons lay over these: the rest of a double-click there is
    // dropped.
    ignorePressesForAMoment(OkBtn);
    ignorePressesForAMoment(CancelBtn);
}

void TUPDateMwDlg::startDownload(const ListingRow &row) {
    Done = false;
    clearLog();
    if (const UpdateSession::Start started =
            session_->download(selectedSite(FtpSite), row.fileName, row.size);
        !started.ok()) {
        showStartProblem(started);
        runLog_.setEnd(RunEnd::Failed);
        return;
    }
    ExpectedSize = row.size;
    LastCount = 0;
    ProgressBar->setFormat(QStringLiteral("%p%"));
    display->resize(kLogWidth, kLogHeightWithBar);
}

void TUPDateMwDlg::startUpdate() {
    logLine(tr("OK..."));
    blockingPause(1000);
    PlayBeep(MB_OK);
    // Hidden without ending the modal loop (QDialog's own hiding would end it): a start that
    // fails shows the dialog again.
    QWidget::setVisible(false);
    handlePendingEventsButInput();
    blockingPause(500);
    if (const UpdateStart started = session_->startVerified(); !started.started()) {
        show();
        appendToLog(started.result.errorText());
        runLog_.setEnd(RunEnd::Failed);
        offerCloseOnly();
        return;
    }
    runLog_.setEnd(RunEnd::UpdateStarted);
    // The quit request ends every running event loop, this dialog's included.
    PostQuitRequest();
    Done = true;
    done(mrOk);
}

// A request the client refuses (an empty host) is told in the error box, any other reason a
// leg cannot start in the log.
void TUPDateMwDlg::showStartProblem(const UpdateSession::Start &started) {
    if (started.problem == UpdateSession::Start::Problem::Request)
        showErrorBox(this, started.errorText());
    else
        appendToLog(started.errorText());
}

// Nothing is left to do or to cancel: one press of Close ends the dialog.
void TUPDateMwDlg::offerCloseOnly() {
    CancelBtn->setText(closeCaption());
    Done = true;
}

void TUPDateMwDlg::OkBtnClick() {
    MsgTxt->hide();
    display->show();
    EditBtn->setEnabled(false);
    FtpSite->setEnabled(false);
    OkBtn->setEnabled(false);
    if (const UpdateSession::Start started = session_->list(selectedSite(FtpSite)); !started.ok()) {
        showStartProblem(started);
        runLog_.setEnd(RunEnd::Failed);
        if (started.problem != UpdateSession::Start::Problem::Request)
            offerCloseOnly();
        return;
    }
    if (Cancelled) // cancelled before Ok: the listing goes no further, and Close ends
        session_->cancel();
}

void TUPDateMwDlg::CancelBtnClick() {
    if (!Cancelled && !Done && CancelBtn->text() != closeCaption()) {
        blockingPause(300);
        PlayBeep(MB_ICONHAND);
        appendToLog(QString());
        appendToLog(tr("User cancelled session!"));
        CancelBtn->setText(closeCaption());
        Cancelled = true;
        runLog_.setEnd(RunEnd::Cancelled);
        session_->cancel(); // ends a running request at once, with its files
        return;
    }
    done(mrCancel);
}

void TUPDateMwDlg::EditBtnClick() {
    editSiteList(this, FtpSite, SiteSelectionAfterEdit::None);
}

} // namespace standalone
