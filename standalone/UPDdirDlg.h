#pragma once

// The program's update selection dialog: the updates of a site's listing, one listing row
// each, of which the user picks the one to download.

#include "common/formkit/FormKit.h"
#include "ftp/ListingParser.h"

#include <QList>

#include <optional>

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
    // Shows the rows in their order, each kept with its item; no rows: says the site lists
    // no update.
    void showRows(const QList<ListingRow> &rows);
    // The selected row, nothing when none is selected.
    std::optional<ListingRow> selectedRow() const;
};

} // namespace standalone
