#pragma once

// The library's update wizard: three pages that lead from the choice of an FTP site through
// the choice of one update to the start of the downloaded setup program.

#include "common/core/RunLog.h"
#include "common/core/Settings.h"
#include "common/core/VerifiedUpdate.h"
#include "common/formkit/FormKit.h"
#include "ftp/ListingParser.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QHeaderView;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace wizard {

class TUPDateMwDlg : public ModalForm {
    Q_OBJECT
public:
    // Modal results.
    static constexpr int kFinished = 1;
    static constexpr int kCancelled = mrCancel;
    // Pages of Notebook1.
    enum Page { StartPage = 0, UpdateListPage = 1, UpdatePage = 2 };

    explicit TUPDateMwDlg(QWidget *owner);

    QFrame *Bevel1;
    QPushButton *CancelBtn;
    QPushButton *NextBtn;
    QStackedWidget *Notebook1;
    QPushButton *BackBtn;
    QLabel *Label2;
    QTextEdit *RichEdit1;
    QFrame *Panel3;
    QListWidget *ListBox1;
    QHeaderView *HeaderControl1;
    QComboBox *FtpSite;
    QPushButton *EditBtn;
    QLabel *Label1;
    QLabel *Label3;
    QLabel *Label4;
    // The host's main window (not owned); the quit request goes to its application.
    QWidget *HostForm = nullptr;

    QString SelectedFileName;
    // The update the download verified; Run Setup starts exactly this file.
    VerifiedUpdate Verified;

    void NextBtnClick();
    void BackBtnClick();
    void CancelBtnClick();
    void ListBox1Click();
    void EditBtnClick();

    // Rows sorted as the platform's sorted list sorts them: their texts without regard to
    // letter case.
    static QList<ListingRow> sortedRows(QList<ListingRow> rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildStartPage(QWidget *page);
    void buildUpdateListPage(QWidget *page);
    void buildUpdatePage(QWidget *page);
    void fetchListing();
    void fetchUpdate();
    void runSetup();
    void showSettingsProblems();
    // An error box whose text goes into the run's log too.
    void tellError(QWidget *owner, const QString &text, RunEnd end);

    // The settings of this run, read as the wizard opens.
    Settings::Snapshot settings_;
    bool settingsProblemsShown_ = false;
    // What the FTP dialogs' logs and the error boxes showed, kept in the log file when the
    // wizard goes.
    RunLog runLog_{QStringLiteral("MWupd")};
};

} // namespace wizard
