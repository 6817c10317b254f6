#pragma once

// One update's road on a TFtpClient, the same for both deliverables: the update's RETR
// (its bytes hashed as they arrive), the RETR of its detached signature, the check against
// the trusted keys, and the clean-up. The road ends once, with a result and the lines the
// log shows for it. Nothing unverified stays on disk: a road that does not end verified
// deletes the update and its signature file.
//
// The caller sets the client's host, directory and login and shows the client's trace and
// progress as before; the road takes the client's OnRequestDone and OnDataReceived while it
// runs, and passes them on to the handlers set before it was made otherwise. The caller stops a
// transfer through OnProgress's abort flag (or Abort) and tells the road with cancel().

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

    struct [[nodiscard]] Result {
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
    // The user cancelled: the road ends Cancelled as soon as the client's request has ended
    // (at once when it is not running).
    void cancel();

    bool running() const { return stage_ != Stage::Idle && stage_ != Stage::Ended; }
    Stage stage() const { return stage_; }
    QString updatePath() const { return updatePath_; }
    qint64 received() const { return received_; }

    // The road enters a stage (Signature: every byte of the update has arrived).
    std::function<void(Stage stage)> onStage;
    std::function<void(const Result &result)> onFinished;

private:
    void install();
    void restore();
    void dataReceived(const ReceiveBuffer &piece);
    void requestDone(quint16 error);
    void updateDone(quint16 error);
    void signatureDone(quint16 error);
    void digestReady(const QByteArray &digest);
    void check();
    void enter(Stage stage);
    void end(Result result);
    QString errorLine(quint16 error) const;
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
    bool cancelled_ = false;
    // The client's own handlers, given back when the road ends.
    std::function<void(TFtpRequest, quint16)> savedRequestDone_;
    std::function<void(const ReceiveBuffer &)> savedDataReceived_;
};
