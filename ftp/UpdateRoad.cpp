#include "ftp/UpdateRoad.h"

#include "common/LocalFiles.h"
#include "common/MwError.h"
#include "common/UpdatePaths.h"
#include "common/UpdateSignature.h"
#include "ftp/BackgroundDigest.h"

namespace {
// A signature file is four short lines; anything longer is not one.
constexpr qsizetype kMaxSignatureBytes = 64 * 1024;

UpdateRoad::Result resultOf(UpdateRoad::Result::Kind kind, const QString &reason = {},
                            quint16 error = 0) {
    UpdateRoad::Result result;
    result.kind = kind;
    result.reason = reason;
    result.error = error;
    return result;
}

} // namespace

UpdateRoad::UpdateRoad(TFtpClient *client, QObject *parent)
    : QObject(parent)
    , client_(client) {}

UpdateRoad::~UpdateRoad() {
    if (running() && client_)
        client_->Abort();
    if (running()) {
        hasher_.reset();
        deleteFiles(nullptr);
    }
}

void UpdateRoad::start(const QString &name, qint64 expectedSize, const QStringList &trustedKeys) {
    if (running())
        throw MwError(QStringLiteral("An update download is already running."));
    const std::optional<QString> updatePath = updateFilePath(name);
    const std::optional<QString> signaturePath = updateFilePath(signatureFileName(name));
    if (!updatePath || !signaturePath)
        throw MwError(refusedNameMessage(name));
    name_ = name;
    updatePath_ = *updatePath;
    signaturePath_ = *signaturePath;
    expectedSize_ = expectedSize;
    trustedKeys_ = trustedKeys;
    received_ = 0;
    signatureText_.clear();
    signatureTooLong_ = false;
    digest_.reset();
    // Whatever stands at these names is not what this road will check.
    LocalFiles::deleteFile(updatePath_);
    LocalFiles::deleteFile(signaturePath_);

    hasher_ = std::make_unique<BackgroundDigest>();
    client_->HostFileName = name_;
    client_->LocalFileName = updatePath_;
    stage_ = Stage::Update;
    try {
        client_->ReceiveAsync();
    } catch (...) {
        hasher_.reset();
        stage_ = Stage::Idle;
        throw;
    }
    if (onStage)
        onStage(Stage::Update);
}

void UpdateRoad::cancel() {
    if (!running())
        return;
    // Abort runs no event and the aborted request never reports its end.
    if (client_)
        client_->Abort();
    end(resultOf(Result::Kind::Cancelled));
}

// The update's buffers go to the hash as they are; the short signature is kept as text.
void UpdateRoad::dataReceived(const ReceiveBuffer &piece) {
    if (stage_ == Stage::Update) {
        hasher_->add(piece);
        received_ += piece.size();
    } else if (stage_ == Stage::Signature && !signatureTooLong_) {
        signatureText_.append(piece.data(), piece.size());
        signatureTooLong_ = signatureText_.size() > kMaxSignatureBytes;
    }
}

void UpdateRoad::requestDone(quint16 error) {
    if (stage_ == Stage::Update)
        updateDone(error);
    else if (stage_ == Stage::Signature)
        signatureDone(error);
}

QString ftpErrorLine(const TFtpClient &client, quint16 error) {
    return QStringLiteral("Error = %1 (%2)").arg(error).arg(client.ErrorMessage());
}

void UpdateRoad::updateDone(quint16 error) {
    if (error != 0) {
        Result result = resultOf(Result::Kind::Failed, client_->ErrorMessage(), error);
        result.lines << ftpErrorLine(*client_, error);
        return end(result);
    }
    if (expectedSize_ > 0 && received_ < expectedSize_)
        return end(
            resultOf(Result::Kind::Refused, QStringLiteral("Incomplete download: %1 of %2 bytes.")
                                                .arg(received_)
                                                .arg(expectedSize_)));
    hasher_->finish([this](const QByteArray &digest) { digestReady(digest); });
    client_->HostFileName = signatureFileName(name_);
    client_->LocalFileName = signaturePath_;
    enter(Stage::Signature);
    if (stage_ != Stage::Signature)
        return; // the stage's handler cancelled the road
    try {
        client_->ReceiveAsync();
    } catch (const MwError &problem) {
        end(resultOf(Result::Kind::Failed, problem.message()));
    }
}

void UpdateRoad::signatureDone(quint16 error) {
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
                            verdict.problem +
                                QStringLiteral(" The update was deleted and is not started.")));
    if (!LocalFiles::makeExecutable(updatePath_))
        return end(
            resultOf(Result::Kind::Refused,
                     QStringLiteral("The verified update cannot be made executable. The update was "
                                    "deleted and is not started.")));
    end(resultOf(Result::Kind::Verified));
}

void UpdateRoad::enter(Stage stage) {
    stage_ = stage;
    if (onStage)
        onStage(stage);
}

void UpdateRoad::deleteFiles(QStringList *lines) {
    for (const QString &path : {updatePath_, signaturePath_}) {
        if (!LocalFiles::fileExists(path))
            continue;
        if (lines)
            *lines << LocalFiles::deletingLine(path);
        LocalFiles::deleteFile(path);
    }
}

void UpdateRoad::end(Result result) {
    stage_ = Stage::Ended;
    hasher_.reset();
    if (result.kind == Result::Kind::Verified) {
        LocalFiles::deleteFile(signaturePath_);
    } else {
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
