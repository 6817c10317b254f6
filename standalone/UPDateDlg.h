#pragma once

// The program's single dialog: the user picks a site and presses Ok; the dialog's update
// session then runs the listing, then the chosen update's road (the update, its signature,
// the check), and starts a verified update. The dialog shows what the session reports.

#include "common/core/RunLog.h"
#include "common/core/Settings.h"
#include "common/core/VerifiedUpdate.h"
#include "common/formkit/CounterLabel.h"
#include "common/formkit/FormKit.h"
#include "common/formkit/SessionLog.h"
#include "ftp/ListingParser.h"
#include "ftp/UpdateSession.h"
#include "ftpclient/TFtpClient.h"

#include <memory>
#include <optional>

class QComboBox;

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace standalone {

class TUPDateMwDlg : public ModalForm {
    Q_OBJECT
public:
    explicit TUPDateMwDlg(QWidget *owner);
    ~TUPDateMwDlg() override;

    // The run's session, which owns the client (FTP).
    UpdateSession &session() { return *session_; }

    QLabel *Label1;
    QComboBox *FtpSite;
    QFrame *Bevel1;
    TFtpClient *FTP; // the session's
    QPushButton *CancelBtn;
    QPushButton *OkBtn;
    QProgressBar *ProgressBar;
    CounterLabel *Panel1;
    SessionLog *display;
    QLabel *MsgTxt;
    QPushButton *EditBtn;

    // The user has pressed Cancel once: no more trace, transfers are aborted, Cancel closes.
    bool Cancelled = false;
    // The current request has reached an end that needs no cancelling: Cancel closes.
    bool Done = false;
    qint64 LastCount = 0;
    quint16 ErrorCode = 0;
    // Size of the file being downloaded as its listing row gave it; 0 when unknown.
    double ExpectedSize = 0.0;

    // The session's events.
    void FTPDisplay(QString &msg);
    // rate: the rate and the time left, shown beside the bar's percentage (empty: none yet).
    void FTPProgress(qint64 count, bool &abort, const QString &rate = {});
    // The end of the listing or of the download, from every path: the dialog's state machine.
    void FTPRequestDone(const UpdateSession::Result &result);
    void FTPSessionConnected(quint16 Error);
    void FTPSessionClosed(quint16 Error);
    // Buttons.
    void OkBtnClick();
    void CancelBtnClick();
    void EditBtnClick();

    // Shows the updates of the listing file in the selection dialog; the chosen listing row,
    // or nothing when none was chosen or there is no listing file.
    std::optional<ListingRow> ChooseUpdate();

private:
    void showSettingsProblems();
    void logLine(const QString &line);     // a line through FTPDisplay
    void appendToLog(const QString &line); // a line straight into the log, even when cancelled
    void clearLog();
    void listingArrived();
    void showStartView();
    void startDownload(const ListingRow &row);
    void showCount(qint64 count, const QString &rate);
    void showStartProblem(const UpdateSession::Start &started);
    void endRate();
    void stageEntered(UpdateSession::Stage stage);
    void startUpdate();
    void offerCloseOnly();
    void focusFirstControl();

    // The settings of this run, read as the dialog opens.
    Settings::Snapshot settings_;
    std::unique_ptr<UpdateSession> session_; // set up from settings_
    // What the log showed, kept in the log file when the dialog goes.
    RunLog runLog_{QStringLiteral("MWUPDEXE")};
};

// The dialog while it is open (set by the main form's timer handler).
extern TUPDateMwDlg *UPDateMwDlg;

} // namespace standalone
