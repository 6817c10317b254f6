/*
 * Edits the entries of a combo box as plain text in a small fixed-size modal form. The entries are
 * joined into lines, shown until a button ends the form, and split back into entries on Ok. Any
 * other result leaves the combo box untouched.
 */
#include "wizard/UPDedDlg.h"

#include "common/formkit/ErrorBox.h"
#include "common/formkit/WindowHelpers.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

TUPDeditDlg::TUPDeditDlg(QWidget *owner)
    : ModalForm(owner) {
    setWindowTitle(tr("Update Sites"));
    setFont(sansFont(11));
    setFixedSize(298, 144);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(8, 8, 281, 97);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth); // wraps on screen only
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(tr("Update sites"));
    Memo1->setAccessibleDescription(tr("One site a line: the host name, then its directory"));
    // The form of an entry, shown while the list is empty.
    Memo1->setPlaceholderText(tr("One site a line: host[:port]/directory"));

    OkBtn = makeButton(this, tr("Ok"), QRect(128, 112, 75, 25));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, guarded(this, [this] { done(mrOk); }));

    Button2 = makeButton(this, tr("Cancel"), QRect(216, 112, 75, 25));
    connect(Button2, &QPushButton::clicked, this, guarded(this, [this] { done(mrCancel); }));

    setCancelButton(Button2); // Esc
    setTabOrder(Memo1, OkBtn);
    setTabOrder(OkBtn, Button2);
    Memo1->setFocus();
}

void editSiteList(QWidget *owner, QComboBox *ftpSite, SiteSelectionAfterEdit selection) {
    TUPDeditDlg editor(owner);
    CenterForm(&editor, owner);
    editor.move(editor.frameGeometry().left(), editor.frameGeometry().top() - 8);

    QString text;
    for (int i = 0; i < ftpSite->count(); ++i)
        text += ftpSite->itemText(i) + u'\n';
    editor.Memo1->setPlainText(text);

    if (editor.exec() != mrOk)
        return;

    // The form is closed but still in scope, so its text can be read. "\r\n" comes first in the
    // pattern so that it counts as one break, not two.
    QStringList lines =
        editor.Memo1->toPlainText().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The line break that ends the text does not start a further entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Only one final empty line was dropped: "a\n\nb\n" gives "a", "", "b", while empty text gives
    // no entries.
    ftpSite->clear();
    ftpSite->addItems(lines);
    const bool selectFirst = selection == SiteSelectionAfterEdit::FirstEntry && !lines.isEmpty();
    // Filling an empty combo box can select its first entry, so None needs the explicit -1.
    ftpSite->setCurrentIndex(selectFirst ? 0 : -1);
}

QString selectedSite(const QComboBox *ftpSite) {
    // In an editable combo box currentText() could return typed text that is no entry.
    return ftpSite->currentIndex() >= 0 ? ftpSite->itemText(ftpSite->currentIndex()) : QString();
}
