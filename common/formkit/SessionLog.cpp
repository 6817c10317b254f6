/*
 * Keeps a log with one text block a line, plus one rate line known by its block number.
 * showRateLine adds that line through addLine or rewrites it in place, and endRateLine cuts it out
 * again. lines_ and rateLine_ mirror the document, so lines are removed only through clearLines or
 * endRateLine.
 */
#include "common/formkit/SessionLog.h"

#include "common/formkit/FormKit.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

SessionLog::SessionLog(QWidget *parent)
    : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines (a refusal's reason) wrap at the log's width: read without scrolling.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setAccessibleName(QCoreApplication::translate("SessionLog", "Session log"));
    setAccessibleDescription(
        QCoreApplication::translate("SessionLog", "The FTP session's messages, the latest last"));
    keepShowingLastLine(this);
}

void SessionLog::addLine(const QString &line) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A document holding one empty line still counts as empty, so lines_ tells it from a fresh
    // log; isEmpty covers text that did not come through addLine.
    if (lines_++ > 0 || !document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    QScrollBar *scroll = verticalScrollBar();
    scroll->setValue(scroll->maximum());
}

void SessionLog::clearLines() {
    clear();
    lines_ = 0;
    // A number kept from the old text would make endRateLine remove an unrelated new line.
    rateLine_ = -1;
}

void SessionLog::showRateLine(const QString &text) {
    if (text.isEmpty())
        return endRateLine(); // nothing stays that is no longer true
    QTextDocument *log = document();
    if (rateLine_ < 0 || rateLine_ != log->blockCount() - 1) {
        endRateLine();
        addLine(text);
        rateLine_ = log->blockCount() - 1;
        return;
    }
    const QTextBlock line = log->findBlockByNumber(rateLine_);
    if (line.text() == text)
        return;
    QTextCursor cursor(line);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

void SessionLog::endRateLine() {
    if (rateLine_ < 0)
        return;
    const QTextBlock line = document()->findBlockByNumber(rateLine_);
    rateLine_ = -1;
    if (!line.isValid())
        return;
    QTextCursor cursor(line);
    const int end = line.position() + line.length() - 1; // before the block's separator
    // Past block 0 the break before the line goes too: after "abc", a line "de" spans 4 to 6, and
    // 3 to 6 is removed. Block 0 takes the break after it, if another block follows.
    if (line.blockNumber() > 0)
        cursor.setPosition(line.position() - 1);
    cursor.setPosition(line.next().isValid() && line.blockNumber() == 0 ? end + 1 : end,
                       QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    lines_ = std::max(lines_ - 1, 0);
}
