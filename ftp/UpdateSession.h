#pragma once

// One update run on one FTP client, without widgets, the same for both deliverables. The
// session owns the client and sets its events: it takes the request ends, the bytes and the
// progress itself and gives the trace straight to the form. It sets the client up from the
// run's settings, writes every request into it as one ClientRequest, and carries both legs
// of a run:
//   the listing: where the listing file lives, its rows, and its deletion;
//   the update: an UpdateRoad (the update hashed as it arrives, its signature, the check);
// with the log lines of both (the trace, the error line, what was deleted and why), the
// update's progress (throttled, a count held back given within a tick even when no more data
// comes, its rate and time left or why there is none: "stalled", "waiting to try again
// (N s)", and at its end how much arrived in how long), and the start of the verified update.
// Both legs try a step again that fails in a way the network explains, within the retry
// budget of the settings (retry_for; RetryBudget.h).
//
// A form shows what the session reports and calls it: a leg starts with list() or
// download(), and ends once with onFinished, from every path (done, refused, failed,
// cancelled). A leg that cannot start says why in the value list() or download() returns,
// and nothing is reported then; nothing is reported from inside list() or download() either.
// cancel() ends the running leg before it returns.

#include "common/core/Settings.h"
#include "common/core/SysResult.h"
#include "common/core/UpdatePaths.h"
#include "common/core/VerifiedUpdate.h"
#include "ftp/ClientRequest.h"
#include "ftp/LegOutcome.h"
#include "ftp/ListingParser.h"
#include "ftp/ProgressThrottle.h"
#include "ftp/RetryBudget.h"
#include "ftp/TransferMeter.h"
#include "ftp/TransferResume.h"
#include "ftp/UpdateRoad.h"
#include "ftpclient/TFtpClient.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UpdateSession : public QObject {
public:
    using Stage = UpdateRoad::Stage;

    // How a leg ended: the outcome the road gives, or the listing's.
    using Result = LegOutcome;

    // Why a leg did not start (nothing runs then and nothing is reported).
    struct [[nodiscard]] Start {
        enum class Problem {
            None,
            // The update's name is not a plain file name: the update is refused.
            Name,
            // The updates directory cannot be made or is not private.
            Destination,
            // The listing's or the update's file cannot be made.
            LocalFile,
            // The client refused the request's arguments (an empty host, a line break).
            Request,
        };
        Problem problem = Problem::None;
        QString text; // why, for the user

        bool ok() const { return problem == Problem::None; }
        const QString &errorText() const { return text; }
    };

    // The client's login and data mode and the trusted keys come from the run's settings,
    // read once when the calling dialog opened.
    explicit UpdateSession(const Settings::Snapshot &settings, QObject *parent = nullptr);
    // A leg still running is aborted without a report; nothing it wrote stays.
    ~UpdateSession() override;

    // The client, for what a form reads of it (HostName, HostDirName, Busy, ...).
    TFtpClient *client() const { return client_.get(); }
    const Settings::Snapshot &settings() const { return settings_; }

    // Lists the directory of the site entry into a new private listing file
    // (createListingFile). Says why when none can be made or the client refuses the request
    // (an empty host). The log's first line is "Connecting...". No leg may be running.
    Start list(const QString &siteEntry);
    // The rows of the listing file the last listing left (deleted once read); nothing when
    // there is none. Raises MwError for a listing file that cannot be read.
    [[nodiscard]] std::optional<QList<ListingRow>> takeListing();
    // Where the listing goes (and went).
    QString listingPath() const { return listingPath_; }

    // Downloads `name` from the site entry's directory into the updates directory and checks
    // its signature. expectedSize is the listing's size (0: unknown). The one check of the
    // name and of the updates directory: says why when the name may not be saved there or the
    // directory cannot be used, when the update's file cannot be made, or when the client
    // refuses the request. The log's first lines name the directory and say "Connecting...".
    // No leg may be running.
    Start download(const QString &siteEntry, const QString &name, qint64 expectedSize);
    // Where download(name) saves the update.
    static std::optional<QString> updatePathOf(const QString &name);

    // Seconds without progress before a request of the client fails (its Timeout).
    static constexpr int kSilenceTimeoutS = 15;
    // No byte for this long: the progress says "stalled" in place of a rate.
    static constexpr qint64 kStallMs = 2000;
    // How often a held-back count and what stands in place of the rate are brought up to date.
    static constexpr int kProgressTickMs = 250;

    // The pauses between tries of both legs (RetryBudget::pausesMs); tests shorten them.
    void setRetryPauses(const std::vector<qint64> &pausesMs);
    // Whether a leg waits to try a step again.
    bool pausing() const;

    // Ends the running leg Cancelled at once: the request is aborted and what it wrote goes.
    // Nothing when no leg runs.
    void cancel();
    bool running() const { return leg_ != ftpNone; }

    // The clock the update's rate is measured with (tests give one that needs no waiting).
    void setMeterClock(TransferMeter::Clock clock);

    // The update the last download verified (valid once a download ended Verified).
    const VerifiedUpdate &verified() const { return verified_; }
    // Starts it with the one start of a verified update (startVerifiedUpdate): nothing
    // starts unless the file is still the one that was verified; the result says why.
    [[nodiscard]] UpdateStart startVerified() const;

    // Every line of the run's log as it comes: the client's trace, the session's own first
    // lines, a lost connection and its resume, and once the update's last byte is in, how
    // much arrived in how long (that line follows onStage(Signature)). The handler is the
    // client's own OnDisplay, which the session's lines go through too.
    void setOnDisplay(std::function<void(QString &line)> handler);
    // The client's OnSessionConnected and OnSessionClosed.
    void setOnSessionEvents(std::function<void(quint16 error)> connected,
                            std::function<void(quint16 error)> closed);

    // Events, each optional. onProgress: the update's received bytes and its rate and time
    // left against the listed size ("3.2 MiB/s, 7 s left"; empty until there is a rate; in its
    // place "stalled" once no byte arrived for kStallMs, "waiting to try again (N s)" during a
    // pause), at most one call per throttle interval, a count held back within a tick, the
    // last count again when what stands in place of the rate changes, and the last count once
    // its transfer has ended; only while the listing gave a size. Setting abort stops the
    // transfer.
    std::function<void(qint64 count, const QString &rate, bool &abort)> onProgress;
    std::function<void(Stage stage)> onStage;
    std::function<void(const Result &result)> onFinished;

private:
    void display(const QString &line);
    Start startRequest(const std::function<SysResult()> &start);
    void clientProgress(qint64 count, bool &abort);
    void clientDone(TFtpRequest request, quint16 error);
    void listingDone(quint16 error);
    void listAgain();
    void progressTick();
    QString rateText() const;
    void roadStage(Stage stage);
    void roadEnded(const Result &result);
    void showPendingCount();
    void releaseListingFile();
    void deleteListing();
    void finish(Result result);

    Settings::Snapshot settings_;
    std::unique_ptr<TFtpClient> client_;
    std::unique_ptr<UpdateRoad> road_; // after the client: it goes first
    TFtpRequest leg_ = ftpNone;
    QString listingPath_;
    ListingFile listing_;          // the listing's file in its held directory, until it is read
    ClientRequest listingRequest_; // the listing's request, as applied to the client
    qint64 expectedSize_ = 0;
    RetryBudget listingRetry_;
    int listingAttempt_ = 1;
    bool listingConnected_ = false;
    QTimer listingPause_;
    ProgressThrottle throttle_;
    TransferMeter meter_;
    QTimer progressTick_;
    std::optional<qint64> lastCount_; // the update's last count, while its transfer runs
    qint64 lastByteAt_ = 0;
    QString lastNote_;
    VerifiedUpdate verified_;
};
