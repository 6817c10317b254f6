#include "ftp/UPDFtpDlg.h"

#include "common/core/LocalFiles.h"
#include "common/core/SysResult.h"
#include "common/core/UpdatePaths.h"
#include "common/formkit/CounterLabel.h"
#include "common/formkit/ErrorBox.h"
#include "common/formkit/SessionLog.h"
#include "common/formkit/WindowHelpers.h"
#include "common/utility/UPDutil.h"
#include "ftp/TransferMeter.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TUPDftpDlg::TUPDftpDlg(QWidget *owner, const Settings::Snapshot &settings)
    : ModalForm(owner) {
    setWindowTitle(QStringLiteral("Marblewing FTP"));
    setFont(sansFont(11));
    setFixedSize(341, 161);

    Label1 = new CounterLabel(tr("Bytes received"), this);
    Label1->setGeometry(8, 136, 233, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFont(sansFont(13));

    CancelBtn = makeButton(this, tr("Cancel"), QRect(257, 131, 75, 25));
    setCancelButton(CancelBtn); // Esc runs the cancel steps; the close box does not
    connect(CancelBtn, &QPushButton::clicked, this, guarded(this, &TUPDftpDlg::CancelBtnClick));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(8, 105, 291, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setAccessibleName(tr("Download progress"));

    // The panel lies over the progress bar: the user sees the byte counter, not the bar.
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 341, 129);
    Panel1->setFrameShape(QFrame::NoFrame);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(5, 5, 5, 5);

    Display = new SessionLog(Panel1);
    Display->setReadOnly(true);
    panelLayout->addWidget(Display);

    session_ = std::make_unique<UpdateSession>(settings);
    session_->setOnDisplay(guarded(this, &TUPDftpDlg::FTPDisplay));
    session_->setOnSessionEvents({}, guarded(this, &TUPDftpDlg::FTPSessionClosed));
    session_->onProgress = [this](qint64 count, const QString &rate, bool &abort) {
        runGuarded(this, [&] { FTPProgress(count, abort, rate); });
    };
    session_->onStage = guarded(this, &TUPDftpDlg::stageEntered);
    session_->onFinished = guarded(this, &TUPDftpDlg::FTPRequestDone);
    FTP = session_->client();

    // The controls carry their field names, as the form's components do.
    const std::pair<QObject *, const char *> names[] = {{Label1, "Label1"},
                                                        {CancelBtn, "CancelBtn"},
                                                        {ProgressBar1, "ProgressBar1"},
                                                        {Panel1, "Panel1"},
                                                        {Display, "Display"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));

    setTabOrder(Display, CancelBtn);
    Display->setFocus();

    CenterForm(this, owner); // the session has set up the client's login
    ExpectedSize = 0;
    Cancelled = false;
    Label1->setText(QString());
}

TUPDftpDlg::~TUPDftpDlg() {
    // The session goes first, so that no event of a request still running reaches a dialog
    // that is half destroyed.
    session_.reset();
    FTP = nullptr;
}

// A run that cannot start: why, told in the log where the user reads the run's lines (the
// dialog then stays open until the user leaves it), or by FetchListing and FetchFile in a
// message box before any dialog shows.
int TUPDftpDlg::notStarted(const UpdateSession::Start &started) {
    using Problem = UpdateSession::Start::Problem;
    Ended = started.problem == Problem::Name ? RunEnd::Refused : RunEnd::Failed;
    if (started.problem == Problem::LocalFile) {
        Display->addLine(started.errorText());
        return exec();
    }
    StartProblem = started.errorText();
    return started.problem == Problem::Request ? kNotStarted : kNoDirectory;
}

int TUPDftpDlg::RunListing(const QString &siteEntry) {
    Display->clearLines();
    const UpdateSession::Start started = session_->list(siteEntry);
    ListingPath = session_->listingPath();
    if (!started.ok())
        return notStarted(started);
    return exec();
}

int TUPDftpDlg::RunDownload(const QString &siteEntry, const QString &hostFileName,
                            qint64 expectedSize, const QString &localPath) {
    Verified = VerifiedUpdate();
    // The session saves an update under its name in the updates directory, and nowhere else;
    // it checks the name and the directory itself.
    const std::optional<QString> updatePath = UpdateSession::updatePathOf(hostFileName);
    if (updatePath && localPath != *updatePath) {
        const QString directory = LocalFiles::directoryPart(localPath);
        StartProblem =
            (LocalFiles::directoryExists(directory)
                 ? tr("Cannot save the update in the directory \"%1\": updates are saved in %2 "
                      "only.")
                 : tr("Cannot create the directory \"%1\": updates are saved in %2 only."))
                .arg(directory, updatesDirectory());
        Ended = RunEnd::Failed;
        return kNoDirectory;
    }
    Display->clearLines();
    ExpectedSize = expectedSize;
    LastCount = 0;
    const UpdateSession::Start started = session_->download(siteEntry, hostFileName, expectedSize);
    const int result = started.ok() ? exec() : notStarted(started);
    session_->cancel(); // closed by the close box while running: nothing unverified is kept
    return result;
}

void TUPDftpDlg::FTPDisplay(QString &msg) {
    if (!Cancelled)
        Display->addLine(msg);
}

void TUPDftpDlg::FTPProgress(qint64 count, bool &abort, const QString &rate) {
    if (Cancelled)
        abort = true;
    if (abort || !(ExpectedSize > 0))
        return;
    showCount(count, rate);
}

void TUPDftpDlg::showCount(qint64 count, const QString &rate) {
    // The exact count while it fits the counter, else the sizes in binary units.
    Label1->showFitting(
        tr("%1 bytes ").arg(countOfExpectedText(count, ExpectedSize)),
        countOfExpectedText(byteSizeText(count), byteSizeText(static_cast<qint64>(ExpectedSize))));
    ProgressBar1->setValue(percentOfExpected(count, ExpectedSize));
    LastCount = static_cast<double>(count);
    // The counter beside Cancel has no room for more: the rate and the time left are the
    // log's last line, kept last while the download runs.
    if (!Cancelled)
        Display->showRateLine(rate);
}

// The end of the listing or of the download. A failed request's lines go through the trace
// like any of its lines; what a refused or cancelled download deleted shows even once
// cancelled.
void TUPDftpDlg::FTPRequestDone(const UpdateSession::Result &result) {
    using Kind = UpdateSession::Result::Kind;
    Display->endRateLine();
    switch (result.kind) {
    case Kind::Listed:
        done(kSucceeded);
        return;
    case Kind::Verified:
        Verified = session_->verified();
        done(kSucceeded);
        return;
    case Kind::Failed:
        for (QString line : result.lines)
            FTPDisplay(line);
        Ended = Cancelled ? RunEnd::Cancelled : RunEnd::Failed;
        // Nothing is left to cancel: the button leaves the dialog, as after a refusal.
        CancelBtn->setText(tr("Close"));
        return;
    case Kind::Refused:
        for (const QString &line : result.lines)
            Display->addLine(line);
        Ended = RunEnd::Refused;
        CancelBtn->setText(tr("Close"));
        return;
    case Kind::Cancelled:
        for (const QString &line : result.lines)
            Display->addLine(line);
        Ended = RunEnd::Cancelled;
        return;
    }
}

void TUPDftpDlg::FTPSessionClosed(quint16) {}

// The update's bytes have all arrived: how many in how long, which the session tells next,
// replaces the rate.
void TUPDftpDlg::stageEntered(UpdateSession::Stage stage) {
    if (stage == UpdateSession::Stage::Signature)
        Display->endRateLine();
}

void TUPDftpDlg::CancelBtnClick() {
    Cancelled = true;
    Ended = RunEnd::Cancelled;
    Display->endRateLine();
    Display->addLine(QString());
    Display->addLine(tr("User cancelled operation..."));
    // Ends the request at once; its end tells of the files it deleted.
    session_->cancel();
    PlayBeep(MB_ICONHAND);
    blockingPause(1000);
    done(kCancelled);
}

namespace {

// The run's log lines, and how it ended when it did not succeed.
void keepRun(RunLog *log, const TUPDftpDlg &dialog, bool succeeded) {
    if (log == nullptr)
        return;
    if (!dialog.Display->document()->isEmpty())
        log->add(dialog.Display->toPlainText().split(u'\n'));
    if (!dialog.StartProblem.isEmpty())
        log->add(dialog.StartProblem);
    // A run that could not start has set how it ended, as every other run has.
    log->setEnd(succeeded ? RunEnd::Cancelled : dialog.Ended);
}

} // namespace

bool FetchListing(QWidget *owner, const QString &siteEntry, QList<ListingRow> &target,
                  const Settings::Snapshot &settings, RunLog *log) {
    target.clear();
    TUPDftpDlg dialog(owner, settings);
    const int result = dialog.RunListing(siteEntry);
    if (result == TUPDftpDlg::kNotStarted)
        showErrorBox(owner, dialog.StartProblem);
    const bool listed = result == TUPDftpDlg::kSucceeded;
    keepRun(log, dialog, listed);
    if (!listed)
        return false; // the session has deleted what the listing left
    const std::optional<QList<ListingRow>> rows = dialog.session().takeListing();
    if (!rows)
        return false;
    target = *rows;
    return true;
}

bool FetchFile(QWidget *owner, const QString &siteEntry, const QString &hostFileName,
               qint64 expectedSize, const QString &localPath, VerifiedUpdate *verified,
               const Settings::Snapshot &settings, RunLog *log) {
    TUPDftpDlg dialog(owner, settings);
    const int result = dialog.RunDownload(siteEntry, hostFileName, expectedSize, localPath);
    if (result == TUPDftpDlg::kNoDirectory || result == TUPDftpDlg::kNotStarted)
        showErrorBox(owner, dialog.StartProblem);
    const bool fetched = result == TUPDftpDlg::kSucceeded && dialog.Verified.isPresent();
    keepRun(log, dialog, fetched);
    if (verified)
        *verified = fetched ? dialog.Verified : VerifiedUpdate();
    return fetched;
}
