/*
 * Checks the trimming of line breaks and the pasting built around it. TrimLineEnds edits a list of
 * lines in place, and PasteTrimmed puts the clipboard's text into an editor in place of the
 * selection. The same paste cases run against QLineEdit and QPlainTextEdit, which must end up with
 * equal text.
 */
#include "common/formkit/PasteTrimmed.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

struct TrimCase {
    QStringList lines;
    QStringList expected;
};

class TrimLineEndsTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimLineEndsTest, RemovesOnlyTrailingBreaks) {
    QStringList lines = GetParam().lines;
    TrimLineEnds(lines);
    EXPECT_EQ(lines, GetParam().expected);
}

// Only breaks at the end of a line go: "c\r\n\r\r" becomes "c", while breaks inside a line and
// spaces stay. A line made only of breaks becomes empty but keeps its place in the list.
INSTANTIATE_TEST_SUITE_P(
    Lines, TrimLineEndsTest,
    ::testing::Values(TrimCase{{}, {}}, TrimCase{{"a\r", "b\n", "c\r\n\r\r"}, {"a", "b", "c"}},
                      TrimCase{{"in\rside\nkept", "\r\n", ""}, {"in\rside\nkept", "", ""}},
                      TrimCase{{" spaces \r"}, {" spaces "}}));

struct PasteCase {
    const char *name;
    QString clipboard;
    QString before;
    int selectionStart;
    int selectionLength;
    QString after;
};

class PasteTrimmedTest : public ::testing::TestWithParam<PasteCase> {
protected:
    // The clipboard is shared by the whole application, so each case sets its own text before an
    // editor is made.
    void SetUp() override { QGuiApplication::clipboard()->setText(GetParam().clipboard); }
};

TEST_P(PasteTrimmedTest, LineEdit) {
    const PasteCase &c = GetParam();
    QLineEdit edit(c.before);
    edit.setSelection(c.selectionStart, c.selectionLength);
    PasteTrimmed(&edit);
    EXPECT_EQ(edit.text(), c.after);
}

TEST_P(PasteTrimmedTest, PlainTextEdit) {
    const PasteCase &c = GetParam();
    QPlainTextEdit edit(c.before);
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(c.selectionStart);
    // KeepAnchor leaves the anchor at the start, which makes the range a selection for the paste
    // to replace.
    cursor.setPosition(c.selectionStart + c.selectionLength, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    PasteTrimmed(&edit);
    EXPECT_EQ(edit.toPlainText(), c.after);
}

std::string pasteName(const ::testing::TestParamInfo<PasteCase> &param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, PasteTrimmedTest,
    ::testing::Values(
        PasteCase{"EmptyClipboardDeletesSelection", "", "keep[sel]keep", 4, 5, "keepkeep"},
        PasteCase{"ExtraBreaksTrimmed", "one\r\r\ntwo\n\r\nthree", "<>", 1, 0, "<one\ntwo\nthree>"},
        PasteCase{"LoneBreaksInsideKept", "a\nb\n\r\n\r\nd\n", "", 0, 0, "a\nb\n\nd"},
        PasteCase{"TrailingBreakKept", "line\r\n", "", 0, 0, "line\n"}),
    pasteName);

} // namespace
