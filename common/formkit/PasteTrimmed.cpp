#include "common/formkit/PasteTrimmed.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {

void replaceSelection(QTextCursor &cursor, const QString &text) {
    cursor.removeSelectedText();
    cursor.insertText(text);
}

} // namespace

void TrimLineEnds(QStringList &lines) {
    for (QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && (line[end - 1] == u'\r' || line[end - 1] == u'\n'))
            --end;
        line.truncate(end);
    }
}

void PasteTrimmed(QWidget *edit) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString pasted = clipboard ? clipboard->text() : QString();
    // The pasted text's own lines end at CR LF pairs; a lone CR or LF belongs to its line
    // and is trimmed with the others when it stands at the line's end.
    QStringList lines = pasted.split(QStringLiteral("\r\n"));
    TrimLineEnds(lines);
    const QString text = pasted.isEmpty() ? QString() : lines.join(u'\n');

    if (auto *line = qobject_cast<QLineEdit *>(edit)) {
        line->insert(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(edit)) {
        QTextCursor cursor = plain->textCursor();
        replaceSelection(cursor, text);
        plain->setTextCursor(cursor);
    } else if (auto *rich = qobject_cast<QTextEdit *>(edit)) {
        QTextCursor cursor = rich->textCursor();
        replaceSelection(cursor, text);
        rich->setTextCursor(cursor);
    }
}
