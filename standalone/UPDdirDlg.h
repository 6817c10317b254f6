#pragma once

// The program's update selection dialog: the updates of a site's listing, one listing row
// each, of which the user picks the one to download.

#include "common/FormKit.h"

class QFrame;
class QHeaderView;
class QLabel;
class QListWidget;
class QPushButton;

namespace standalone {

class TUPDdirectoryDlg : public ModalForm {
    Q_OBJECT
public:
    explicit TUPDdirectoryDlg(QWidget *owner);

    QFrame *Bevel1;
    QFrame *Panel1;
    QListWidget *ListBox1;
    QHeaderView *HeaderControl1;
    QLabel *Label1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    // Ok is enabled exactly while a row is selected.
    void ListBox1Click();
    // The selected row's text, empty when none is selected.
    QString selectedRow() const;
};

} // namespace standalone
