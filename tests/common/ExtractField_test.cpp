/*
 * Checks ExtractField, which returns the field with a given number from a separated text, or a
 * default when there is no such field. A table covers the rules on short texts and one FTP listing
 * line, and a second test uses very long texts to show that the cost does not grow with the number
 * of skipped pieces.
 */
#include "common/utility/UPDutil.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

struct FieldCase {
    int index;
    const char *text;
    const char *separator;
    const char *defaultText;
    const char *expected;
};

class ExtractFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ExtractFieldTest, GivesTheFieldOrTheDefault) {
    const FieldCase &c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    // Kept to show that the call leaves the caller's text unchanged.
    const QString before = text;
    EXPECT_EQ(ExtractField(c.index, text, QString::fromLatin1(c.separator),
                           QString::fromLatin1(c.defaultText)),
              QString::fromLatin1(c.expected));
    EXPECT_EQ(text, before);
}

const char *const kListingLine =
    "-rw-r--r--   1 ftp      ftp       1234567 Jan  5  2024 UPDATE.EXE";

// Fields count from 0 and empty pieces are not counted: "a::b::::c" split at "::" has c as field
// 2. Separators match whole and from the left, so "a:::b" leaves ":b". An empty separator makes
// the entire text field 0. Negative or too large numbers, and texts without a field, give the
// default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractFieldTest,
    ::testing::Values(
        FieldCase{0, "host/pub/app", "/", "", "host"}, FieldCase{0, "/host/pub", "/", "", "host"},
        FieldCase{1, "/host/pub", "/", "", "pub"},
        FieldCase{8, kListingLine, " ", "", "UPDATE.EXE"},
        FieldCase{4, kListingLine, " ", "", "1234567"},
        FieldCase{8, "a b c d e f g h two words.exe", " ", "", "two"},
        FieldCase{3, "a/b/c", "/", "none", "none"}, FieldCase{-1, "a/b/c", "/", "none", "none"},
        FieldCase{0, "", "/", "none", "none"}, FieldCase{0, "///", "/", "none", "none"},
        FieldCase{0, "a/", "/", "none", "a"}, FieldCase{1, "a/", "/", "none", "none"},
        FieldCase{0, "a/b", "", "none", "a/b"}, FieldCase{1, "a/b", "", "none", "none"},
        FieldCase{0, "a\tb c", " ", "", "a\tb"}, FieldCase{1, "a::b::::c", "::", "", "b"},
        FieldCase{2, "a::b::::c", "::", "", "c"}, FieldCase{1, "a:::b", "::", "", ":b"},
        FieldCase{0, "AbC", "b", "", "A"}));

// A field after a very long run of separators, and an index far past the last field: both
// take one pass over the text (a copy of the rest per skipped piece would take minutes).
TEST(ExtractFieldLongTextTest, OnePassWhateverTheIndex) {
    // A million empty pieces come before the one real field, which is still number 0.
    const QString line = QString(1000000, u' ') + QStringLiteral("a.exe");
    EXPECT_EQ(ExtractField(0, line, QStringLiteral(" "), QString()), QStringLiteral("a.exe"));
    EXPECT_EQ(ExtractField(INT_MAX, line, QStringLiteral(" "), QStringLiteral("none")),
              QStringLiteral("none"));
    // Makes 200000 fields, so 199999 is the last valid number.
    const QString fields = QStringLiteral("x ").repeated(200000);
    EXPECT_EQ(ExtractField(199999, fields, QStringLiteral(" "), QString()), QStringLiteral("x"));
}

} // namespace
