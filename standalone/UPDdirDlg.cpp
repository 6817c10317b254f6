#include "standalone/UPDdirDlg.h"

#include "common/formkit/ErrorBox.h"
#include "common/formkit/FormKit.h"
#include "common/formkit/WindowHelpers.h"
#include "ftpclient/TFtpClient.h"
#include "standalone/UPDateDlg.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QVariant>

namespace standalone {

TUPDdirectoryDlg::TUPDdirectoryDlg(QWidget *owner)
    : ModalForm(owner, dialogBorderFlags() | Qt::WindowMinMaxButtonsHint) {
    setWindowTitle(tr("Marblewing Updates"));
    setFont(sansFont(11));
    // The form's outer size is 338 x 270; this is its client area inside a standard frame.
    // The dialog may be resized; the controls keep their places and sizes.
    resize(330, 243);

    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(16, 16, 297, 177);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(32, 32, 265, 113);
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setLineWidth(1);
    Panel1->setFocusPolicy(Qt::ClickFocus);
    Panel1->setAccessibleName(tr("Updates"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);

    const QFont captionFont = sansFont(13);
    HeaderControl1 = new QHeaderView(Qt::Horizontal, Panel1);
    auto *sections = new QStandardItemModel(0, 2, HeaderControl1);
    sections->setHorizontalHeaderLabels({tr("Name"), tr("Size")});
    HeaderControl1->setModel(sections);
    HeaderControl1->setFont(captionFont);
    HeaderControl1->setAccessibleName(tr("Columns"));
    HeaderControl1->setAccessibleDescription(tr("Name, Size"));
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setMinimumSectionSize(0);
    HeaderControl1->resizeSection(0, 102);
    HeaderControl1->resizeSection(1, 159);
    HeaderControl1->setFixedHeight(17);
    HeaderControl1->setFocusPolicy(Qt::NoFocus);
    panelLayout->addWidget(HeaderControl1);

    ListBox1 = new QListWidget(Panel1);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setFont(fixedPitchFont(13));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setSortingEnabled(false);
    ListBox1->setUniformItemSizes(true);
    setItemHeight(ListBox1, 16);
    startWithNoCurrentRow(ListBox1);
    ListBox1->setAccessibleName(tr("Updates"));
    ListBox1->setAccessibleDescription(tr("Columns: Name, Size (bytes)"));
    panelLayout->addWidget(ListBox1);
    // The panel is the first focus; it hands it to the list, so the first arrow key moves
    // in the list.
    Panel1->setFocusProxy(ListBox1);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            guarded(this, &TUPDdirectoryDlg::ListBox1Click));

    Label1 = new QLabel(this);
    Label1->setGeometry(32, 152, 265, 33);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(
        tr("From the list above, select the update you would like to download and install."));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setFont(captionFont);

    OkBtn = makeButton(this, tr("Ok"), QRect(152, 208, 75, 25));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, guarded(this, [this] { done(mrOk); }));
    CancelBtn = makeButton(this, tr("Cancel"), QRect(240, 208, 75, 25));
    connect(CancelBtn, &QPushButton::clicked, this, guarded(this, [this] { done(mrCancel); }));

    setTabOrder(ListBox1, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    Panel1->setFocus();
    OkBtn->setEnabled(false);
}

void TUPDdirectoryDlg::ListBox1Click() {
    OkBtn->setEnabled(!ListBox1->selectedItems().isEmpty());
}

void TUPDdirectoryDlg::showRows(const QList<ListingRow> &rows) {
    // An empty list says why it is empty where the request to choose stands.
    if (rows.isEmpty())
        Label1->setText(noUpdateListedText());
    for (const ListingRow &row : rows) {
        auto *item = new QListWidgetItem(row.text, ListBox1);
        item->setData(Qt::UserRole, QVariant::fromValue(row));
    }
}

// The row's name as the server sent it, spaces and bytes kept: not read from the text.
std::optional<ListingRow> TUPDdirectoryDlg::selectedRow() const {
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(Qt::UserRole).value<ListingRow>();
}

std::optional<ListingRow> TUPDateMwDlg::ChooseUpdate() {
    std::optional<ListingRow> result;
    // Read and deleted at once, whether or not an update gets chosen.
    const std::optional<QList<ListingRow>> rows = session_->takeListing();
    if (!rows)
        return result;
    TUPDdirectoryDlg dialog(this);
    dialog.setWindowTitle(FTP->HostName + FTP->HostDirName);
    CenterForm(&dialog, this);
    dialog.showRows(*rows);
    dialog.ListBox1->setCurrentRow(-1);
    dialog.ListBox1->clearSelection();
    if (dialog.exec() == mrOk)
        result = dialog.selectedRow();
    return result;
}

} // namespace standalone
