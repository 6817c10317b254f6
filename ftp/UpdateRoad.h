#pragma once

// One update's road on a TFtpClient, the same for both deliverables: the update's RETR
// (its bytes hashed as they arrive), the RETR of its detached signature, the check against
// the trusted keys, and the clean-up. The road ends once, with a result and the lines the
// log shows for it. The update is created in the checked updates directory through its
// descriptor (exclusively, mode 0600, no link followed), written through that descriptor
// only, and made executable through it once verified; the signature is kept in memory.
// Nothing unverified stays on disk: a road that does not end verified deletes the update.
// A verified road's result names the file and the identity of what was hashed, for
// startVerifiedUpdate (common/core/VerifiedUpdate.h).
//
// The road is a part of an UpdateSession (ftp/UpdateSession.h), which checks the update's name
// and opens the updates directory, sets the client's login, listens to the client, and hands
// the road the client's request ends and received bytes while the road runs. The road writes
// its requests into the client with applyRequest (ClientRequest.h) and never touches the
// client's events.
//
// A step that fails in a way the network explains (isResumableFailure: a timeout, a reset, a
// refused or unreachable connection, 421/425/426) is tried again after a pause, for as long
// as the retry budget allows (RetryBudget.h, counted from the last byte of either transfer):
// the update's transfer continues the file where it stopped (REST, then RETR; the digest
// simply goes on, since the bytes arrive in order), or starts again when no byte had arrived;
// the signature's transfer starts again, and the complete update waits for it. Each try keeps
// the client's timeout; onLog tells the log which step is tried again, why, the try and the
// budget left, and the road's result which step gave up once the budget is spent.

#include "common/core/PrivateFiles.h"
#include "common/core/Settings.h"
#include "common/core/SysResult.h"
#include "common/core/VerifiedUpdate.h"
#include "ftp/ClientRequest.h"
#include "ftp/LegOutcome.h"
#include "ftp/RetryBudget.h"
#include "ftp/TransferResume.h"
#include "ftpclient/ReceiveBuffer.h"
#include "ftpclient/TFtpClient.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class BackgroundDigest;

class UpdateRoad : public QObject {
public:
    enum class Stage { Idle, Update, Signature, Checking, Ended };

    // The road's end: request ftpReceiveAsync, kind Verified, Refused, Failed or Cancelled.
    using Result = LegOutcome;

    // The largest signature file taken: four short lines are far less.
    static constexpr qint64 kMaxSignatureBytes = 64 * 1024;

    explicit UpdateRoad(TFtpClient *client, QObject *parent = nullptr);
    // A road still running is cancelled: the client's request is aborted and the files go.
    ~UpdateRoad() override;

    // Downloads `name` from the site's host and directory into `directory`, the checked
    // updates directory (openUpdatesDirectory). The session has checked the name (a plain
    // file name that fits the file system: nameFits), the listed size against maxUpdateSize
    // and the directory, and starts no road while one runs. `expectedSize` is the listing's
    // size (0: unknown): a server that sends more (or more than maxUpdateSize when it is
    // unknown) ends the road Refused; `trustedKeys` the keys any one of which may have signed
    // it. Says why when the update's file cannot be made; raises MwError as the client's
    // ReceiveAsync does. Nothing has started then.
    [[nodiscard]] SysResult start(const ClientRequest &site, const CheckedDirectory &directory,
                                  const QString &name, qint64 expectedSize,
                                  const QStringList &trustedKeys);
    // The user cancelled: the client's request is aborted and the road ends Cancelled before
    // the call returns, whether or not data was arriving (a stalled transfer sends no
    // progress event to act on); the files go. While the signature is checked the road ends
    // Cancelled at once as well.
    void cancel();

    // The client's events while the road runs, handed on by the session.
    void requestDone(quint16 error);
    void dataReceived(const ReceiveBuffer &piece);
    // The client's control connection came up (error 0) or could not be made.
    void sessionConnected(quint16 error);

    bool running() const { return stage_ != Stage::Idle && stage_ != Stage::Ended; }
    Stage stage() const { return stage_; }
    QString updatePath() const { return updatePath_; }
    qint64 received() const { return received_; }
    // The update's transfer now running or awaited (1 until a retry).
    int attempt() const { return attempt_; }
    // True while the road waits to try a step again; how long it still waits.
    bool pausing() const { return pause_.isActive(); }
    qint64 pauseLeftMs() const { return pause_.isActive() ? pause_.remainingTime() : 0; }

    // Says why `name` cannot be saved in `directory` when it is longer than the directory's
    // file system takes ("name too long").
    [[nodiscard]] static SysResult nameFits(const CheckedDirectory &directory, const QString &name);
    // Why an update whose listing gives `size` bytes, more than maxUpdateSize, is refused.
    QString tooLargeMessage(const QString &name, qint64 size) const;

    // How long failed steps are tried again; tests shorten the pauses.
    RetryBudget retry;
    // The largest update taken (the max_update_size setting): a listed size above it is
    // refused before any transfer, and it bounds a download whose listing gave no size.
    qint64 maxUpdateSize = Settings::kDefaultMaxUpdateSize;

    // The road enters a stage (Signature: every byte of the update has arrived).
    std::function<void(Stage stage)> onStage;
    std::function<void(const Result &result)> onFinished;
    // A line for the log while the road runs (a lost connection, a resume).
    std::function<void(const QString &line)> onLog;

private:
    void updateDone(quint16 error);
    void retryOrGiveUp(quint16 error);
    void resume();
    void receiveUpdate();
    void receiveSignature();
    void apply(const ClientRequest &request);
    void log(const QString &line);
    void signatureDone(quint16 error);
    void digestReady(const QByteArray &digest);
    void check();
    void enter(Stage stage);
    void end(Result result);
    void deleteFiles(QStringList *lines);
    void releaseClient();
    QString boundMessage() const;

    QPointer<TFtpClient> client_;
    ClientRequest site_; // the host and directory of every request of the road
    Stage stage_ = Stage::Idle;
    QString name_;
    QString updatePath_;
    CheckedDirectory directory_;
    SharedFd file_; // the update's file, open for writing while the road runs
    FileIdentity identity_;
    qint64 expectedSize_ = 0;
    QStringList trustedKeys_;
    qint64 received_ = 0;
    QByteArray signatureText_;
    bool signatureTooLong_ = false;
    std::unique_ptr<BackgroundDigest> hasher_;
    std::optional<QByteArray> digest_;
    // Trying again.
    int attempt_ = 1;           // of the update's transfer
    int signatureAttempt_ = 1;  // of the signature's transfer
    bool tryConnected_ = false; // the running try's control connection came up
    QTimer pause_;
};

// The log line of a request that ended with an error: "Error = <code> (<client's text>)".
QString ftpErrorLine(const TFtpClient &client, quint16 error);
