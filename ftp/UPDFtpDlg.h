#pragma once

// The FTP session dialog of the library: runs one listing or one signed download inside a
// small modal dialog with the session log, a byte counter and a Cancel button.

#include "common/VerifiedUpdate.h"
#include "ftp/ListingParser.h"
#include "ftp/ProgressThrottle.h"
#include "ftp/TFtpClient.h"
#include "ftp/TransferProgress.h"
#include "ftp/UpdateRoad.h"

#include "common/FormKit.h"
#include "common/Settings.h"

#include <QList>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TUPDftpDlg : public ModalForm {
    Q_OBJECT
public:
    // Modal results of a run.
    static constexpr int kSucceeded = mrOk;
    static constexpr int kCancelled = mrCancel;
    static constexpr int kNoDirectory = 3;

    // The client is set up from the settings read when the calling dialog opened; a session
    // dialog opened on its own reads them as it opens.
    explicit TUPDftpDlg(QWidget *owner, const Settings::Snapshot &settings = Settings::load());
    ~TUPDftpDlg() override;

    // Lists the site's directory into the listing file (ListingPath); returns the modal
    // result. A listing file that has no place is told in the log, and nothing is fetched.
    int RunListing(const QString &siteEntry);
    // Downloads hostFileName and then its signature in one modal run (an UpdateRoad, into
    // the updates directory) and verifies the update. The run ends with 1 only for a
    // verified update; a refused or failed one is told in the log, deleted, and the dialog
    // stays open until the user leaves it, as it does when the download cannot start (the
    // update's file cannot be made). The log's first line names the local directory.
    // Returns 3 at once when the local directory cannot be created (DirectoryProblem then
    // says why).
    int RunDownload(const QString &siteEntry, const QString &hostFileName, qint32 expectedSize,
                    const QString &localPath);

    void FTPDisplay(QString &msg);
    void FTPProgress(qint64 count, bool &abort);
    void FTPRequestDone(TFtpRequest rqType, quint16 error);
    void FTPSessionClosed(quint16 error);
    void CancelBtnClick();

    QLabel *Label1;
    QPushButton *CancelBtn;
    QProgressBar *ProgressBar1;
    QFrame *Panel1;
    QPlainTextEdit *Display;
    TFtpClient *FTP;

    bool Cancelled = false;
    double ExpectedSize = 0;
    double LastCount = 0;
    QString DirectoryProblem;
    // Where the listing run saves the listing file: a new private file (createListingFile).
    QString ListingPath;
    // What a download run verified (valid once it ended with kSucceeded).
    VerifiedUpdate Verified;

private:
    // Clears the log and starts it with firstLine (when given) and "Connecting...".
    void startRequest(const QString &siteEntry, const QString &firstLine = QString());
    void showCount(qint64 count);
    void showFinalCount();
    void showRateLine(const QString &text);
    void endRateLine();
    void roadStageEntered(UpdateRoad::Stage stage);
    void roadEnded(const UpdateRoad::Result &result);
    void roadLogged(const QString &line);

    UpdateRoad *road_;
    ProgressThrottle throttle_;
    Settings::Snapshot settings_;
    TransferMeter meter_;
    // The log's line with the rate and the time left (its block), while a download shows one.
    int rateLine_ = -1;
};

// Fills target with the listing rows of the site's directory (emptied first). True when the
// listing run succeeded and left its listing file, even if it held no update. Raises
// MwError when the request cannot be started (e.g. an empty host). The client is set up from
// settings, the calling dialog's snapshot (read anew only when none is given).
bool FetchListing(QWidget *owner, const QString &siteEntry, QList<ListingRow> &target,
                  const Settings::Snapshot &settings = Settings::load());

// Downloads hostFileName from the site's directory to localPath and verifies its signature.
// True only for a verified update at localPath; `verified`, when given, then holds what
// startVerifiedUpdate starts (else it is emptied). A local directory that cannot be created
// is told in a message box. Raises MwError when the request cannot be started. The client
// is set up and the update checked with settings, as for FetchListing.
bool FetchFile(QWidget *owner, const QString &siteEntry, const QString &hostFileName,
               qint32 expectedSize, const QString &localPath, VerifiedUpdate *verified = nullptr,
               const Settings::Snapshot &settings = Settings::load());
