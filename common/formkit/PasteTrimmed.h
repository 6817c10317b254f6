#pragma once

// Pasting clipboard text with clean line ends.

#include <QStringList>

class QWidget;

// Removes every carriage return and line feed that ends a line, in any mix; characters
// inside a line are left alone.
void TrimLineEnds(QStringList &lines);

// Puts the clipboard's plain text in place of the selection of `edit` (a QLineEdit,
// QPlainTextEdit or QTextEdit), each of its lines cleaned with TrimLineEnds. The text's lines
// end at CR LF pairs; they are inserted separated by '\n', and a line break follows the last
// line only where the clipboard text ended with a CR LF. An empty clipboard replaces the
// selection with nothing.
void PasteTrimmed(QWidget *edit);
