#include "ftp/UpdateSession.h"

#include "common/core/LocalFiles.h"
#include "common/core/MwError.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "ftp/ListingParser.h"

#include <QCoreApplication>

#include <unistd.h>
#include <utility>

namespace {

// The listing file of a new listing: a private file of its own, or why none could be made.
SysValue<ListingFile> newListingFile() {
    return createListingFile(kListingFileName);
}

} // namespace

UpdateSession::UpdateSession(const Settings::Snapshot &settings, QObject *parent)
    : QObject(parent)
    , settings_(settings)
    , client_(std::make_unique<TFtpClient>()) {
    client_->Timeout = kSilenceTimeoutS;
    client_->Binary = true;
    client_->Options = ftpAcceptLF;
    client_->UserName = QStringLiteral("anonymous");
    client_->PassWord = settings_.password;
    client_->Passive = settings_.passiveFtpMode;
    client_->Tls = {settings_.ftpTls, settings_.tlsFingerprints, settings_.tlsCaFile};
    client_->Port = QStringLiteral("ftp");
    client_->OnProgress = [this](qint64 count, bool &abort) {
        clientProgress(count, abort);
    };
    client_->OnDataReceived = [this](const ReceiveBuffer &piece) {
        if (leg_ == ftpReceiveAsync && road_->running())
            road_->dataReceived(piece);
    };
    client_->OnRequestDone = [this](TFtpRequest request, quint16 error) {
        clientDone(request, error);
    };
    setOnSessionEvents(nullptr, nullptr);

    road_ = std::make_unique<UpdateRoad>(client_.get());
    road_->maxUpdateSize = settings_.maxUpdateSize;
    road_->onStage = [this](Stage stage) {
        roadStage(stage);
    };
    road_->onFinished = [this](const Result &result) {
        roadEnded(result);
    };
    // A lost connection and its resume, told like the client's status lines.
    road_->onLog = [this](const QString &line) {
        display(line);
    };
    const qint64 budgetMs = qint64(settings_.retryForSeconds) * 1000;
    road_->retry.setBudgetMs(budgetMs);
    listingRetry_.setBudgetMs(budgetMs);
    listingPause_.setSingleShot(true);
    connect(&listingPause_, &QTimer::timeout, this, &UpdateSession::listAgain);
    progressTick_.setInterval(kProgressTickMs);
    connect(&progressTick_, &QTimer::timeout, this, &UpdateSession::progressTick);
}

void UpdateSession::setRetryPauses(const std::vector<qint64> &pausesMs) {
    road_->retry.pausesMs = pausesMs;
    listingRetry_.pausesMs = pausesMs;
}

bool UpdateSession::pausing() const {
    return listingPause_.isActive() || (road_->running() && road_->pausing());
}

UpdateSession::~UpdateSession() {
    // Reports nothing more: the road deletes what it wrote, the client closes everything.
    road_->onStage = nullptr;
    road_->onFinished = nullptr;
    road_->onLog = nullptr;
    road_.reset();
    client_.reset();
    deleteListing();
}

void UpdateSession::setOnDisplay(std::function<void(QString &line)> handler) {
    client_->OnDisplay = std::move(handler);
}

void UpdateSession::setOnSessionEvents(std::function<void(quint16 error)> connected,
                                       std::function<void(quint16 error)> closed) {
    // The road and the listing learn whether each try reached the server.
    client_->OnSessionConnected = [this, connected = std::move(connected)](quint16 error) {
        if (leg_ == ftpReceiveAsync && road_->running())
            road_->sessionConnected(error);
        else if (leg_ == ftpDirectoryAsync)
            listingConnected_ = error == 0;
        if (connected)
            connected(error);
    };
    client_->OnSessionClosed = std::move(closed);
}

void UpdateSession::setMeterClock(TransferMeter::Clock clock) {
    meter_ = TransferMeter(std::move(clock));
}

void UpdateSession::display(const QString &line) {
    QString msg = line;
    if (client_->OnDisplay)
        client_->OnDisplay(msg);
}

// Starts the client's request; a request the client refuses is a leg that did not start.
UpdateSession::Start UpdateSession::startRequest(const std::function<SysResult()> &start) {
    try {
        if (const SysResult started = start(); !started)
            return {Start::Problem::LocalFile, started.errorText()};
    } catch (const MwError &refused) {
        // Boundary: the client raises MwError for arguments it cannot send (an empty host, a
        // line break); list() and download() give every reason a leg cannot start as their
        // result, which the form shows where it tells such problems.
        leg_ = ftpNone;
        return {Start::Problem::Request, refused.message()};
    }
    return {};
}

UpdateSession::Start UpdateSession::list(const QString &siteEntry) {
    Q_ASSERT_X(!running(), "UpdateSession::list", "a leg is already running");
    deleteListing(); // one listing at a time
    const Start started = startRequest([&]() -> SysResult {
        const SysValue<ListingFile> listing = newListingFile();
        if (!listing)
            return listing.result();
        listing_ = *listing;
        listingPath_ = listing_.path();
        display(QCoreApplication::translate("UpdateSession", "Connecting..."));
        // Written through the descriptor of the file made in the held directory; the name is
        // for messages.
        listingRequest_ = ClientRequest::toSite(siteEntry);
        listingRequest_.localFile = listingPath_;
        listingRequest_.descriptor = listing_.file.get();
        applyRequest(*client_, listingRequest_);
        expectedSize_ = 0;
        listingRetry_.restart();
        listingAttempt_ = 1;
        listingConnected_ = false;
        leg_ = ftpDirectoryAsync;
        client_->DirectoryAsync();
        return {};
    });
    if (started.problem == Start::Problem::Request)
        deleteListing(); // made for a request that never went out
    return started;
}

std::optional<QList<ListingRow>> UpdateSession::takeListing() {
    if (!listing_.directory.isOpen())
        return std::nullopt;
    const ListingFile listing = std::exchange(listing_, ListingFile());
    const std::optional<QStringList> lines = consumeListingFile(listing.directory, listing.name);
    if (!lines)
        return std::nullopt;
    return listingRows(*lines);
}

// The client keeps no descriptor of the listing's file: the listing's request without it.
void UpdateSession::releaseListingFile() {
    if (!client_ || !listing_.file.isOpen() || client_->LocalFileHandle != listing_.file.get())
        return;
    ClientRequest released = listingRequest_;
    released.descriptor = -1;
    applyRequest(*client_, released);
}

void UpdateSession::deleteListing() {
    releaseListingFile();
    // A listing file that cannot be deleted is a private file nothing reads again.
    if (listing_.directory.isOpen())
        (void)removePrivateFile(listing_.directory, listing_.name);
    listing_ = ListingFile();
}

std::optional<QString> UpdateSession::updatePathOf(const QString &name) {
    return updateFilePath(name);
}

UpdateSession::Start UpdateSession::download(const QString &siteEntry, const QString &name,
                                             qint64 expectedSize) {
    Q_ASSERT_X(!running(), "UpdateSession::download", "a leg is already running");
    verified_ = VerifiedUpdate();
    const std::optional<QString> path = updatePathOf(name);
    if (!path || !isPlainFileName(signatureFileName(name)))
        return {Start::Problem::Name, refusedNameMessage(name)};
    const SysValue<CheckedDirectory> directory = openUpdatesDirectory();
    if (!directory)
        return {Start::Problem::Destination, directory.errorText()};
    return startRequest([&]() -> SysResult {
        display(updatesDirectoryLine(LocalFiles::directoryPart(*path).chopped(1)));
        display(QCoreApplication::translate("UpdateSession", "Connecting..."));
        // Told in the log like the update's file that cannot be made.
        if (expectedSize > road_->maxUpdateSize)
            return SysResult::failure(road_->tooLargeMessage(name, expectedSize));
        if (const SysResult fits = UpdateRoad::nameFits(*directory, name); !fits)
            return fits;
        expectedSize_ = expectedSize;
        throttle_.restart();
        meter_.restart();
        lastCount_.reset();
        lastNote_.clear();
        leg_ = ftpReceiveAsync;
        const SysResult started = road_->start(ClientRequest::toSite(siteEntry), *directory, name,
                                               expectedSize, settings_.trustedKeys);
        if (!started)
            leg_ = ftpNone;
        else
            progressTick_.start();
        return started;
    });
}

void UpdateSession::cancel() {
    if (leg_ == ftpReceiveAsync) {
        road_->cancel(); // ends the road, which ends the leg
    } else if (leg_ == ftpDirectoryAsync) {
        listingPause_.stop();
        client_->Abort();
        deleteListing();
        Result result;
        result.request = ftpDirectoryAsync;
        result.kind = Result::Kind::Cancelled;
        finish(result);
    }
}

UpdateStart UpdateSession::startVerified() const {
    return startVerifiedUpdate(verified_);
}

void UpdateSession::clientProgress(qint64 count, bool &abort) {
    if (leg_ == ftpDirectoryAsync && count > 0)
        listingRetry_.progressed();
    // Only the update's own bytes are shown, against the size the listing gave.
    if (leg_ != ftpReceiveAsync || road_->stage() != Stage::Update)
        return;
    if (!lastCount_ || count > *lastCount_)
        lastByteAt_ = monotonicMs();
    lastCount_ = count;
    meter_.record(count); // measured also when no size is known
    if (expectedSize_ <= 0)
        return;
    if (throttle_.offer(count) && onProgress)
        onProgress(count, rateText(), abort);
}

// The rate and time left, or in their place why there is none: "stalled" once no byte
// arrived for kStallMs, "waiting to try again (N s)" during a pause.
QString UpdateSession::rateText() const {
    if (leg_ == ftpReceiveAsync && road_->stage() == Stage::Update) {
        if (road_->pausing())
            return waitingToTryAgainText(road_->pauseLeftMs());
        if (lastCount_ && monotonicMs() - lastByteAt_ > kStallMs)
            return stalledText();
    }
    return meter_.rateText(static_cast<double>(expectedSize_));
}

// While the update's transfer runs: the count the throttle held back is shown even when no
// more data comes, and the last count again when what stands in place of the rate changes.
void UpdateSession::progressTick() {
    if (leg_ != ftpReceiveAsync || road_->stage() != Stage::Update) {
        progressTick_.stop();
        return;
    }
    if (expectedSize_ <= 0 || !onProgress)
        return;
    bool abort = false; // the form's cancel ends the leg itself
    if (const std::optional<qint64> count = throttle_.takePending()) {
        onProgress(*count, rateText(), abort);
        return;
    }
    const bool waiting = road_->pausing();
    const bool stalled = lastCount_ && monotonicMs() - lastByteAt_ > kStallMs;
    const QString note = waiting || stalled ? rateText() : QString();
    if (note == lastNote_ || !lastCount_)
        return;
    lastNote_ = note;
    onProgress(*lastCount_, rateText(), abort);
}

// The count the throttle held back, once the update's transfer has ended.
void UpdateSession::showPendingCount() {
    const std::optional<qint64> count = throttle_.takePending();
    if (!count || expectedSize_ <= 0 || !onProgress)
        return;
    bool abort = false;
    onProgress(*count, rateText(), abort);
}

void UpdateSession::clientDone(TFtpRequest request, quint16 error) {
    if (leg_ == ftpReceiveAsync && road_->running())
        road_->requestDone(error);
    else if (leg_ == ftpDirectoryAsync && request == ftpDirectoryAsync)
        listingDone(error);
}

void UpdateSession::listingDone(quint16 error) {
    // A new try writes the same file through the same descriptor (listAgain).
    const bool retried = error != 0 && isResumableFailure(error);
    const std::optional<qint64> pause = retried ? listingRetry_.nextPause() : std::nullopt;
    if (!pause) {
        releaseListingFile();
        listing_.file.reset(); // written: read and deleted through the directory
    }
    Result result;
    result.request = ftpDirectoryAsync;
    if (error == 0) {
        result.kind = Result::Kind::Listed;
        return finish(result);
    }
    if (pause) {
        ++listingAttempt_;
        display(QStringLiteral("! ") + client_->ErrorMessage());
        if (leg_ != ftpDirectoryAsync)
            return; // the log's handler cancelled the leg
        display(retryLine(listingConnected_ ? RetryStep::Listing : RetryStep::Connect, *pause,
                          listingAttempt_, listingRetry_.leftMs()));
        if (leg_ != ftpDirectoryAsync)
            return;
        listingPause_.start(static_cast<int>(*pause));
        return;
    }
    deleteListing(); // what a failed listing left behind
    result.kind = Result::Kind::Failed;
    result.error = error;
    result.reason = client_->ErrorMessage();
    result.lines << ftpErrorLine(*client_, error);
    if (retried)
        result.lines << budgetSpentLine(RetryStep::Listing, listingRetry_.budgetMs());
    finish(result);
}

// The listing's next try, into the same listing file, written anew.
void UpdateSession::listAgain() {
    if (leg_ != ftpDirectoryAsync)
        return;
    listingConnected_ = false;
    // The client writes through the descriptor where it stands: what a cut try wrote goes.
    const int fd = listing_.file.get();
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        const QString problem =
            SysResult::fromErrno(QCoreApplication::translate("UpdateSession", "Cannot write"),
                                 listingPath_)
                .errorText();
        deleteListing();
        Result result;
        result.request = ftpDirectoryAsync;
        result.reason = problem;
        result.lines << problem;
        return finish(result);
    }
    try {
        client_->DirectoryAsync();
    } catch (const MwError &problem) {
        // Boundary: this runs in the pause timer's event, where no form's guarded handler
        // stands above it; the leg ends with the error as its result.
        deleteListing();
        Result result;
        result.request = ftpDirectoryAsync;
        result.reason = problem.message();
        result.lines << problem.message();
        finish(result);
    }
}

void UpdateSession::roadStage(Stage stage) {
    if (stage == Stage::Signature)
        showPendingCount();
    if (onStage)
        onStage(stage);
    // Every byte of the update has arrived (unless the stage's handler ended the leg).
    if (stage == Stage::Signature && road_->stage() == Stage::Signature) {
        display(meter_.summaryText());
        meter_.restart(); // the signature's bytes are not the update's
    }
}

void UpdateSession::roadEnded(const Result &result) {
    progressTick_.stop();
    showPendingCount();
    if (result.kind == Result::Kind::Verified)
        verified_ = result.verified;
    finish(result);
}

void UpdateSession::finish(Result result) {
    leg_ = ftpNone; // a handler may start the next leg
    if (onFinished)
        onFinished(result);
}
