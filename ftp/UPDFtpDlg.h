#pragma once

// The FTP session dialog of the library: runs one listing or one signed download inside a
// small modal dialog with the session log, a byte counter and a Cancel button. The run is an
// UpdateSession's; the dialog shows what it reports and calls it.

#include "common/core/RunLog.h"
#include "common/core/Settings.h"
#include "common/core/VerifiedUpdate.h"
#include "common/formkit/CounterLabel.h"
#include "common/formkit/FormKit.h"
#include "common/formkit/SessionLog.h"
#include "ftp/ListingParser.h"
#include "ftp/UpdateSession.h"
#include "ftpclient/TFtpClient.h"

#include <QList>

#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class TUPDftpDlg : public ModalForm {
    Q_OBJECT
public:
    // Modal results of a run.
    static constexpr int kSucceeded = mrOk;
    static constexpr int kCancelled = mrCancel;
    static constexpr int kNoDirectory = 3;
    static constexpr int kNotStarted = 4;

    // The client is set up from the settings read when the calling dialog opened; a session
    // dialog opened on its own reads them as it opens.
    explicit TUPDftpDlg(QWidget *owner, const Settings::Snapshot &settings = Settings::load());
    ~TUPDftpDlg() override;

    // The run's session, which owns the client (FTP).
    UpdateSession &session() { return *session_; }

    // Lists the site's directory into the listing file (ListingPath); returns the modal
    // result. A listing file that has no place is told in the log, and nothing is fetched.
    // Returns 4 at once when the client refuses the request (an empty host; StartProblem
    // then says why).
    int RunListing(const QString &siteEntry);
    // Downloads hostFileName and then its signature in one modal run and verifies the update.
    // localPath is where the update goes: its name in the updates directory. The run ends
    // with 1 only for a verified update (Verified then holds it); a refused or failed one is
    // told in the log, deleted, and the dialog stays open until the user leaves it, as it
    // does when the download cannot start (the update's file cannot be made). The log's
    // first line names the local directory. Returns 3 at once when the name is refused, the
    // update cannot be saved at localPath or the updates directory cannot be made, and 4 when
    // the client refuses the request (StartProblem then says why).
    int RunDownload(const QString &siteEntry, const QString &hostFileName, qint64 expectedSize,
                    const QString &localPath);

    // The session's events.
    void FTPDisplay(QString &msg);
    // rate: the rate and the time left, which the log's last line shows (empty: none yet).
    void FTPProgress(qint64 count, bool &abort, const QString &rate = {});
    // The end of the run's request, from every path.
    void FTPRequestDone(const UpdateSession::Result &result);
    void FTPSessionClosed(quint16 error);
    void CancelBtnClick();

    CounterLabel *Label1;
    QPushButton *CancelBtn;
    QProgressBar *ProgressBar1;
    QFrame *Panel1;
    SessionLog *Display;
    TFtpClient *FTP; // the session's

    bool Cancelled = false;
    double ExpectedSize = 0;
    double LastCount = 0;
    QString StartProblem;
    // Where the listing run saves the listing file (the session's listing path).
    QString ListingPath;
    // What a download run verified (valid once it ended with kSucceeded).
    VerifiedUpdate Verified;
    // How a run that did not succeed ended: failed, refused or cancelled (the close box too).
    RunEnd Ended = RunEnd::Cancelled;

private:
    void showCount(qint64 count, const QString &rate);
    int notStarted(const UpdateSession::Start &started);
    void stageEntered(UpdateSession::Stage stage);

    std::unique_ptr<UpdateSession> session_;
};

// Fills target with the listing rows of the site's directory (emptied first). True when the
// listing run succeeded and left its listing file, even if it held no update. A request that
// cannot be started (e.g. an empty host) is told in a message box. The client is set up from
// settings, the calling dialog's snapshot (read anew only when none is given).
// The dialog's log goes into `log`, when given, with how a run that did not succeed ended.
[[nodiscard]] bool FetchListing(QWidget *owner, const QString &siteEntry, QList<ListingRow> &target,
                                const Settings::Snapshot &settings = Settings::load(),
                                RunLog *log = nullptr);

// Downloads hostFileName from the site's directory to localPath and verifies its signature.
// True only for a verified update at localPath; `verified`, when given, then holds what
// startVerifiedUpdate starts (else it is emptied). A local path where the update cannot be
// saved, or a request that cannot be started, is told in a message box. The client is set up
// and the update checked with settings, as for FetchListing.
[[nodiscard]] bool FetchFile(QWidget *owner, const QString &siteEntry, const QString &hostFileName,
                             qint64 expectedSize, const QString &localPath,
                             VerifiedUpdate *verified = nullptr,
                             const Settings::Snapshot &settings = Settings::load(),
                             RunLog *log = nullptr);
