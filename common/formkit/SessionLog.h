#pragma once

// What both session dialogs draw of a run: the session log, one line a block, the latest
// last and kept in view, with long lines (a refusal's reason) wrapped at its width; and the
// line of a transfer's rate that stays last while the transfer runs.

#include <QPlainTextEdit>
#include <QString>

class SessionLog : public QPlainTextEdit {
public:
    explicit SessionLog(QWidget *parent);

    // Adds `line` as a block of its own, an empty first line too (appendPlainText would
    // fill an empty log's first block instead), and scrolls to it. Lines come through here
    // (or appendPlainText) and the log is emptied with clearLines.
    void addLine(const QString &line);
    // Empties the log; the rate line goes with it.
    void clearLines();

    // Shows `text` (nothing when empty) as the log's last line: the line is added, or
    // changed while it is still the last one.
    void showRateLine(const QString &text);
    // Takes the rate line out of the log, with the line break that set it apart.
    void endRateLine();

private:
    int lines_ = 0;
    int rateLine_ = -1; // the rate line's block, while one shows
};
