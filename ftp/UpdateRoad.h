#pragma once

// One update's road on a TFtpClient, the same for both deliverables: the update's RETR
// (its bytes hashed as they arrive), the RETR of its detached signature, the check against
// the trusted keys, and the clean-up. The road ends once, with a result and the lines the
// log shows for it. Nothing unverified stays on disk: a road that does not end verified
// deletes the update and its signature file.
//
// The road is a part of an UpdateSession (ftp/UpdateSession.h), which sets the client's host,
// directory and login, listens to the client, and hands the road the client's request ends
// and received bytes while the road runs. The road never touches the client's events.

#include "ftp/ReceiveBuffer.h"
#include "ftp/TFtpClient.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class BackgroundDigest;

class UpdateRoad : public QObject {
public:
    enum class Stage { Idle, Update, Signature, Checking, Ended };

    struct Result {
        enum class Kind { Verified, Refused, Failed, Cancelled };
        Kind kind = Kind::Failed;
        QString reason;    // Refused: why; Failed: the client's error text
        quint16 error = 0; // Failed: the client's error code
        QStringList lines; // for the log, in order
    };

    explicit UpdateRoad(TFtpClient *client, QObject *parent = nullptr);
    // A road still running is cancelled: the client's request is aborted and the files go.
    ~UpdateRoad() override;

    // Downloads `name` from the client's directory to updateFilePath(name). `expectedSize`
    // is the listing's size (0: unknown); `trustedKeys` the keys any one of which may have
    // signed it. Raises MwError for a name that is not a plain file name and as the
    // client's ReceiveAsync does; nothing has started then.
    void start(const QString &name, qint64 expectedSize, const QStringList &trustedKeys);
    // The user cancelled: the client's request is aborted and the road ends Cancelled before
    // the call returns; the files go.
    void cancel();

    // The client's events while the road runs, handed on by the session.
    void requestDone(quint16 error);
    void dataReceived(const ReceiveBuffer &piece);

    bool running() const { return stage_ != Stage::Idle && stage_ != Stage::Ended; }
    Stage stage() const { return stage_; }
    QString updatePath() const { return updatePath_; }
    qint64 received() const { return received_; }

    // The road enters a stage (Signature: every byte of the update has arrived).
    std::function<void(Stage stage)> onStage;
    std::function<void(const Result &result)> onFinished;

private:
    void updateDone(quint16 error);
    void signatureDone(quint16 error);
    void digestReady(const QByteArray &digest);
    void check();
    void enter(Stage stage);
    void end(Result result);
    void deleteFiles(QStringList *lines);

    QPointer<TFtpClient> client_;
    Stage stage_ = Stage::Idle;
    QString name_;
    QString updatePath_;
    QString signaturePath_;
    qint64 expectedSize_ = 0;
    QStringList trustedKeys_;
    qint64 received_ = 0;
    QByteArray signatureText_;
    bool signatureTooLong_ = false;
    std::unique_ptr<BackgroundDigest> hasher_;
    std::optional<QByteArray> digest_;
};

// The log line of a request that ended with an error: "Error = <code> (<client's text>)".
QString ftpErrorLine(const TFtpClient &client, quint16 error);
