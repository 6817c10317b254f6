#pragma once

// The program's single dialog: the user picks a site and presses Ok; the dialog then drives
// its own FTP client: the listing, then the chosen update's road (the update, its
// signature, the check), and starts a verified update.

#include "common/VerifiedUpdate.h"
#include "ftp/ListingParser.h"
#include "ftp/ProgressThrottle.h"
#include "ftp/TFtpClient.h"
#include "ftp/TransferProgress.h"
#include "ftp/UpdateRoad.h"

#include "common/FormKit.h"
#include "common/Settings.h"

#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace standalone {

class TUPDateMwDlg : public ModalForm {
    Q_OBJECT
public:
    explicit TUPDateMwDlg(QWidget *owner);
    ~TUPDateMwDlg() override;

    QLabel *Label1;
    QComboBox *FtpSite;
    QFrame *Bevel1;
    TFtpClient *FTP;
    QPushButton *CancelBtn;
    QPushButton *OkBtn;
    QProgressBar *ProgressBar;
    QLabel *Panel1;
    QPlainTextEdit *display;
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

    // Component events.
    void FTPDisplay(QString &msg);
    void FTPProgress(qint64 count, bool &abort);
    void FTPRequestDone(TFtpRequest RqType, quint16 Error);
    void FTPSessionConnected(quint16 Error);
    void FTPSessionClosed(quint16 Error);
    // Buttons.
    void OkBtnClick();
    void CancelBtnClick();
    void EditBtnClick();

    // Shows the updates of the listing file in the selection dialog; the chosen listing row,
    // or nothing when none was chosen or there is no listing file.
    std::optional<ListingRow> ChooseUpdate();
    // The listing file the last listing run made (createListingFile), or one set by hand.
    const QString &listingPath() const { return listingPath_; }
    void setListingPath(const QString &path) { listingPath_ = path; }

private:
    void showSettingsProblems();
    void logLine(const QString &line);     // a line through FTPDisplay
    void appendToLog(const QString &line); // a line straight into the log, even when cancelled
    void clearLog();
    void listingArrived();
    void showStartView();
    void startDownload(const ListingRow &row);
    void showCount(qint64 count);
    void showFinalCount();
    void roadStageEntered(UpdateRoad::Stage stage);
    void roadEnded(const UpdateRoad::Result &result);
    void startUpdate(const VerifiedUpdate &update);
    void offerCloseOnly();

    int logLines_ = 0;
    UpdateRoad *road_; // the chosen update's download, signature and check
    ProgressThrottle throttle_;
    TransferMeter meter_;
    // Where the listing run saves the listing file: a new private file
    // (createListingFile); empty before the first listing.
    QString listingPath_;
    // The settings of this run, read as the dialog opens.
    Settings::Snapshot settings_;
};

// The dialog while it is open (set by the main form's timer handler).
extern TUPDateMwDlg *UPDateMwDlg;

} // namespace standalone
