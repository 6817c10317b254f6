#include "ftp/UpdateRoad.h"

#include "common/core/LocalFiles.h"
#include "common/core/MwError.h"
#include "common/core/Text8.h"
#include "common/core/UpdatePaths.h"
#include "common/core/UpdateSignature.h"
#include "ftp/BackgroundDigest.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UpdateRoad::Result resultOf(UpdateRoad::Result::Kind kind, const QString &reason = {},
                            quint16 error = 0) {
    UpdateRoad::Result result;
    result.request = ftpReceiveAsync;
    result.kind = kind;
    result.reason = reason;
    result.error = error;
    return result;
}

} // namespace

// The name must fit the updates directory's file system, or nothing can be saved under it.
SysResult UpdateRoad::nameFits(const CheckedDirectory &directory, const QString &name) {
    const long nameMax = ::fpathconf(directory.fd(), _PC_NAME_MAX);
    const qsizetype bytes = toBytes8(name).size();
    if (nameMax <= 0 || bytes <= nameMax)
        return {};
    return SysResult::failure(
        QCoreApplication::translate("UpdateRoad",
                                    "Refused to download \"%1...\": name too long (%2 bytes; "
                                    "the file system allows %3).")
            .arg(name.left(60), QString::number(bytes), QString::number(nameMax)),
        ENAMETOOLONG);
}

QString UpdateRoad::tooLargeMessage(const QString &name, qint64 size) const {
    return QCoreApplication::translate("UpdateRoad",
                                       "Refused to download \"%1\": the listing gives %2 bytes, "
                                       "more than the %3 bytes of max_update_size "
                                       "(MWUPD_MAX_UPDATE_SIZE).")
        .arg(name, QString::number(size), QString::number(maxUpdateSize));
}

QString UpdateRoad::boundMessage() const {
    return QCoreApplication::translate("UpdateRoad",
                                       "The update is larger than %1 bytes, the bound set by "
                                       "max_update_size (MWUPD_MAX_UPDATE_SIZE) for an update "
                                       "whose listing gives no size.")
        .arg(maxUpdateSize);
}

UpdateRoad::UpdateRoad(TFtpClient *client, QObject *parent)
    : QObject(parent)
    , client_(client) {
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &UpdateRoad::resume);
}

UpdateRoad::~UpdateRoad() {
    if (running() && client_)
        client_->Abort();
    if (client_) {
        releaseClient();
    }
    if (running()) {
        hasher_.reset();
        deleteFiles(nullptr);
    }
}

SysResult UpdateRoad::start(const ClientRequest &site, const CheckedDirectory &directory,
                            const QString &name, qint64 expectedSize,
                            const QStringList &trustedKeys) {
    Q_ASSERT_X(!running(), "UpdateRoad::start", "a road is already running");
    Q_ASSERT(isPlainFileName(name) && isPlainFileName(signatureFileName(name)));
    // Whatever stands at this name is not what this road will check.
    if (const SysResult removed = removePrivateFile(directory, name); !removed)
        return removed;
    const SysValue<SharedFd> file = createPrivateFile(directory, name);
    if (!file)
        return file.result();
    site_ = site;
    name_ = name;
    directory_ = directory;
    file_ = *file;
    updatePath_ = directory_.path() + u'/' + name;
    identity_ = FileIdentity();
    expectedSize_ = expectedSize;
    trustedKeys_ = trustedKeys;
    received_ = 0;
    signatureText_.clear();
    signatureTooLong_ = false;
    digest_.reset();
    attempt_ = 1;
    signatureAttempt_ = 1;
    retry.restart();

    hasher_ = std::make_unique<BackgroundDigest>();
    stage_ = Stage::Update;
    try {
        receiveUpdate();
    } catch (...) {
        hasher_.reset();
        stage_ = Stage::Idle;
        releaseClient();
        // The error being raised is what the user is told; a file left in the private
        // directory is never started.
        (void)removePrivateFile(directory_, name_);
        file_.reset();
        throw;
    }
    if (onStage)
        onStage(Stage::Update);
    return {};
}

// The client's request properties as a caller that does not know of the road expects them:
// the site, and no descriptor, limit or offset of the road's.
void UpdateRoad::releaseClient() {
    if (client_)
        applyRequest(*client_, site_);
}

void UpdateRoad::apply(const ClientRequest &request) {
    ClientRequest full = request;
    full.host = site_.host;
    full.directory = site_.directory;
    applyRequest(*client_, full);
}

void UpdateRoad::cancel() {
    if (!running())
        return;
    // Abort runs no event and the aborted request reports no end.
    if (client_ && client_->Busy())
        client_->Abort();
    end(resultOf(Result::Kind::Cancelled));
}

// The update's buffers go to the hash as they are; the short signature is kept as text.
void UpdateRoad::dataReceived(const ReceiveBuffer &piece) {
    if (piece.size() > 0)
        retry.progressed();
    if (stage_ == Stage::Update) {
        hasher_->add(piece);
        received_ += piece.size();
    } else if (stage_ == Stage::Signature) {
        signatureText_.append(piece.data(), piece.size()); // the client's ByteLimit bounds it
    }
}

void UpdateRoad::requestDone(quint16 error) {
    if (stage_ == Stage::Update)
        updateDone(error);
    else if (stage_ == Stage::Signature)
        signatureDone(error);
}

void UpdateRoad::sessionConnected(quint16 error) {
    if (running())
        tryConnected_ = error == 0;
}

QString ftpErrorLine(const TFtpClient &client, quint16 error) {
    return QCoreApplication::translate("UpdateRoad", "Error = %1 (%2)")
        .arg(QString::number(error), client.ErrorMessage());
}

// The update's RETR, from byte 0 or, resumed, from the bytes already received.
void UpdateRoad::receiveUpdate() {
    ClientRequest update;
    update.file = name_;
    update.localFile = updatePath_;
    update.descriptor = file_.get();
    // A listing without a usable size gives no bound of its own: max_update_size does.
    update.byteLimit = expectedSize_ > 0 ? expectedSize_ : maxUpdateSize;
    update.restartAt = received_;
    apply(update);
    tryConnected_ = false;
    client_->ReceiveAsync();
}

// The signature's RETR, kept in memory only; a new try starts it from its first byte.
void UpdateRoad::receiveSignature() {
    ClientRequest signature;
    signature.file = signatureFileName(name_); // no local file: kept in memory only
    signature.byteLimit = kMaxSignatureBytes;
    apply(signature);
    signatureText_.clear();
    tryConnected_ = false;
    client_->ReceiveAsync();
}

void UpdateRoad::updateDone(quint16 error) {
    if (error == ftpErrTooMuchData && expectedSize_ <= 0)
        return end(resultOf(Result::Kind::Refused, boundMessage()));
    if (error == ftpErrTooMuchData)
        return end(resultOf(Result::Kind::Refused,
                            QCoreApplication::translate(
                                "UpdateRoad", "The server sent more than the listed %1 bytes.")
                                .arg(expectedSize_)));
    if (error != 0 && isResumableFailure(error))
        return retryOrGiveUp(error);
    if (error != 0) {
        Result result = resultOf(Result::Kind::Failed, client_->ErrorMessage(), error);
        result.lines << ftpErrorLine(*client_, error);
        if (attempt_ > 1 && received_ > 0)
            result.lines << QCoreApplication::translate("UpdateRoad",
                                                        "The download cannot be resumed.");
        return end(result);
    }
    if (expectedSize_ > 0 && received_ < expectedSize_)
        return end(resultOf(
            Result::Kind::Refused,
            QCoreApplication::translate("UpdateRoad", "Incomplete download: %1 of %2 bytes.")
                .arg(received_)
                .arg(expectedSize_)));
    // The identity of the file just written: what the digest covers.
    const SysValue<FileIdentity> identity = identityOf(file_.get(), updatePath_);
    if (!identity || identity->size != received_)
        return end(resultOf(Result::Kind::Failed,
                            identity ? QCoreApplication::translate(
                                           "UpdateRoad", "%1 does not hold the bytes received.")
                                           .arg(updatePath_)
                                     : identity.errorText()));
    identity_ = *identity;
    hasher_->finish([this](const QByteArray &digest) { digestReady(digest); });
    enter(Stage::Signature);
    if (stage_ != Stage::Signature)
        return; // the stage's handler cancelled the road
    try {
        receiveSignature();
    } catch (const MwError &problem) {
        // Boundary: this runs in the client's end-of-request event, where no form's guarded
        // handler stands above it; the road ends with the error as its result, which the
        // form shows like any failure.
        end(resultOf(Result::Kind::Failed, problem.message()));
    }
}

// A step that failed in a way the network explains: tried again after a pause while the
// budget lasts, else the road ends Failed with the step that gave up. The client has ended
// its request and is idle: cancel() during the pause ends the road.
void UpdateRoad::retryOrGiveUp(quint16 error) {
    const Stage stage = stage_;
    const RetryStep step = stage == Stage::Update ? RetryStep::Update : RetryStep::Signature;
    const std::optional<qint64> pause = retry.nextPause();
    if (!pause) {
        // A download that never reached the server says so; a later step names itself.
        const bool neverConnected = stage == Stage::Update && received_ == 0 && !tryConnected_;
        Result result = resultOf(Result::Kind::Failed, client_->ErrorMessage(), error);
        result.lines << ftpErrorLine(*client_, error)
                     << budgetSpentLine(neverConnected ? RetryStep::Connect : step,
                                        retry.budgetMs(), received_, expectedSize_);
        return end(result);
    }
    int &attempt = stage == Stage::Update ? attempt_ : signatureAttempt_;
    ++attempt;
    log(QStringLiteral("! ") + client_->ErrorMessage());
    log(retryLine(tryConnected_ ? step : RetryStep::Connect, *pause, attempt, retry.leftMs(),
                  received_, expectedSize_));
    if (stage_ != stage)
        return; // the log's handler cancelled the road
    pause_.start(static_cast<int>(*pause));
}

void UpdateRoad::resume() {
    if ((stage_ != Stage::Update && stage_ != Stage::Signature) || !client_)
        return;
    try {
        if (stage_ == Stage::Update)
            receiveUpdate();
        else
            receiveSignature();
    } catch (const MwError &problem) {
        // Boundary: this runs in the pause timer's event, where no form's guarded handler
        // stands above it; the road ends with the error as its result.
        end(resultOf(Result::Kind::Failed, problem.message()));
    }
}

void UpdateRoad::log(const QString &line) {
    if (onLog)
        onLog(line);
}

void UpdateRoad::signatureDone(quint16 error) {
    if (error == ftpErrTooMuchData) {
        signatureTooLong_ = true;
        return end(resultOf(
            Result::Kind::Refused,
            QCoreApplication::translate("UpdateRoad",
                                        "The signature %1 is larger than %2 bytes: it is not a "
                                        "signature file. The update was deleted and is not "
                                        "started.")
                .arg(signatureFileName(name_), QString::number(kMaxSignatureBytes))));
    }
    if (error != 0 && isResumableFailure(error))
        return retryOrGiveUp(error);
    if (error != 0) {
        // A permanent reply means the site has no signature; anything else is a failure.
        const bool missing = error >= 500 && error < 600;
        Result result = missing ? resultOf(Result::Kind::Refused, missingSignatureMessage(name_))
                                : resultOf(Result::Kind::Failed, client_->ErrorMessage(), error);
        result.lines << ftpErrorLine(*client_, error);
        return end(result);
    }
    enter(Stage::Checking);
    if (stage_ == Stage::Checking && digest_)
        check();
}

void UpdateRoad::digestReady(const QByteArray &digest) {
    digest_ = digest;
    if (stage_ == Stage::Checking)
        check();
}

void UpdateRoad::check() {
    const SignatureCheck verdict = verifyHashedUpdate(
        *digest_, signatureTooLong_ ? QByteArray() : signatureText_, name_, trustedKeys_);
    if (!verdict.verified)
        return end(resultOf(Result::Kind::Refused,
                            QCoreApplication::translate(
                                "UpdateRoad", "%1 The update was deleted and is not started.")
                                .arg(verdict.problem)));
    // Executable through its own descriptor: the execute bits that match the read bits.
    struct stat st {};
    if (::fstat(file_.get(), &st) != 0 ||
        ::fchmod(file_.get(), (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2)) != 0 ||
        ::fstat(file_.get(), &st) != 0 || FileIdentity::of(st) != identity_)
        return end(resultOf(Result::Kind::Refused,
                            QCoreApplication::translate(
                                "UpdateRoad",
                                "The verified update cannot be made executable. The update was "
                                "deleted and is not started.")));
    Result result = resultOf(Result::Kind::Verified);
    result.verified.directory = directory_;
    result.verified.name = name_;
    result.verified.identity = identity_;
    end(result);
}

void UpdateRoad::enter(Stage stage) {
    stage_ = stage;
    if (onStage)
        onStage(stage);
}

void UpdateRoad::deleteFiles(QStringList *lines) {
    if (!directory_.isOpen() || name_.isEmpty())
        return;
    struct stat st {};
    if (::fstatat(directory_.fd(), toBytes8(name_).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    // The file is made before the transfer: it is told of only once it holds bytes.
    if (lines && (received_ > 0 || st.st_size > 0))
        *lines << LocalFiles::deletingLine(updatePath_);
    if (const SysResult removed = removePrivateFile(directory_, name_); !removed && lines)
        *lines << removed.errorText();
}

void UpdateRoad::end(Result result) {
    stage_ = Stage::Ended;
    pause_.stop();
    hasher_.reset();
    releaseClient();
    file_.reset();
    if (result.kind != Result::Kind::Verified) {
        // What the log says: the client's error first, then what was deleted, then why.
        QStringList lines;
        deleteFiles(&lines);
        result.lines += lines;
        if (result.kind == Result::Kind::Refused)
            result.lines << result.reason;
    }
    if (onFinished)
        onFinished(result);
}
