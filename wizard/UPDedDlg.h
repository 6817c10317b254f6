#pragma once

// The site list editor: the whole list of update sites edited as plain text, one site per
// line. Used by the library's wizard and by the standalone program.

#include "common/formkit/FormKit.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TUPDeditDlg : public ModalForm {
    Q_OBJECT
public:
    explicit TUPDeditDlg(QWidget *owner);

    QPlainTextEdit *Memo1;
    QPushButton *OkBtn;
    QPushButton *Button2;
};

// What is selected after an edit accepted with Ok: the library selects the first entry,
// the program leaves the list with no entry selected.
enum class SiteSelectionAfterEdit { FirstEntry, None };

// The "..." button's handler: opens the editor over `owner` (centred, 8 pixels up) with the
// entries of `ftpSite`, and on Ok replaces them by the edited lines.
void editSiteList(QWidget *owner, QComboBox *ftpSite, SiteSelectionAfterEdit selection);

// The text of the selected entry, empty when none is selected.
QString selectedSite(const QComboBox *ftpSite);
