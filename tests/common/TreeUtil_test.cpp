/*
 * Checks file masks, folder listings and the removal of directory trees. Masks are tried from a
 * table, then compared with a slow reference matcher over all short patterns and names, and last
 * on long inputs where backtracking would not finish in reasonable time. Listings and removals
 * work on real files below a temporary directory that belongs to the fixture. The permission test
 * removes its tree in a child process, because root would not be stopped by permission bits.
 */
#include "common/utility/TreeUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct MaskCase {
    const char *pattern;
    const char *name;
    bool matches;
};

class FileMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileMaskTest, MatchesAsTheFileSearchDoes) {
    EXPECT_EQ(matchesFileMask(QString::fromLatin1(GetParam().name),
                              QString::fromLatin1(GetParam().pattern)),
              GetParam().matches)
        << GetParam().pattern << " / " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FileMaskTest,
    ::testing::Values(MaskCase{"*.*", "readme", true}, MaskCase{"*.*", ".profile", true},
                      MaskCase{"*.*", "a.b.c", true}, MaskCase{"*", "a.b", true},
                      MaskCase{"*.exe", "setup.exe", true}, MaskCase{"*.exe", "setup.EXE", false},
                      MaskCase{"*.exe", "a.exe.bak", false}, MaskCase{"*.exe", "exe", false},
                      MaskCase{"*.exe", "v1.2.exe", true}, MaskCase{"a?c", "abc", true},
                      MaskCase{"a?c", "ac", false}, MaskCase{"a??", "a", true},
                      MaskCase{"a??", "abcd", false}, MaskCase{"file?.txt", "file.txt", true},
                      MaskCase{"file?.txt", "file12.txt", false}, MaskCase{"*.", "readme", true},
                      MaskCase{"*.", "a.txt", false}, MaskCase{"readme.*", "readme", true},
                      MaskCase{"readme.*", "readme.md", true}, MaskCase{"*an*", "banana", true},
                      MaskCase{"Setup.exe", "setup.exe", false}, MaskCase{"", "x", false}));

// The classic file search's matching rules, written as the plain backtracking matcher
// (exponential in the stars, fine for tiny inputs): the reference for the real matcher.
namespace reference {

// Private-use code points, which do not occur in the tested patterns or names, mark the wildcards
// that follow special rules.
constexpr char16_t kStar = 0xE000, kQm = 0xE001, kDot = 0xE002;

// Marks the wildcards whose meaning depends on the next character. Neighbours are read from the
// unchanged pattern, so earlier replacements cannot disturb later ones. For "*.*" the star before
// the dot becomes kStar, the dot before a star becomes kDot, and the last star stays plain.
QString translate(const QString &pattern) {
    QString t = pattern;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar next = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
        if (pattern[i] == u'?')
            t[i] = QChar(kQm);
        else if (pattern[i] == u'.' && (next.isNull() || next == u'?' || next == u'*'))
            t[i] = QChar(kDot);
        else if (pattern[i] == u'*' && next == u'.')
            t[i] = QChar(kStar);
    }
    return t;
}

// Tells whether the pattern from pi on matches the name from ni on, both to their ends. The
// pattern must already have gone through translate.
bool match(const QString &p, qsizetype pi, const QString &n, qsizetype ni) {
    if (pi == p.size())
        return ni == n.size();
    const char16_t c = p[pi].unicode();
    if (c == u'*' || c == kStar) {
        const qsizetype dot = n.lastIndexOf(u'.');
        // A plain star may take the rest of the name, kStar no more than what precedes the last
        // dot, if that dot is still ahead. For "*.exe" and "v1.2.exe" the last dot is at 4, so the
        // star can take "v1.2" and leave ".exe" to the letters.
        const qsizetype limit = c == kStar && dot >= ni ? dot : n.size();
        for (qsizetype k = ni; k <= limit; ++k)
            if (match(p, pi + 1, n, k))
                return true;
        return false;
    }
    if (c == kQm) {
        if (ni < n.size() && n[ni] != u'.')
            return match(p, pi + 1, n, ni + 1);
        // At a dot or the end of the name the whole run of question marks matches nothing: in
        // "file?.txt" the mark is skipped, and the dot then meets the dot of "file.txt".
        while (pi < p.size() && p[pi].unicode() == kQm)
            ++pi;
        return match(p, pi, n, ni);
    }
    // At the end of the name kDot matches nothing, which lets "readme.*" take "readme"; elsewhere
    // it needs a real dot.
    if (c == kDot)
        return ni == n.size() ? match(p, pi + 1, n, ni)
                              : n[ni] == u'.' && match(p, pi + 1, n, ni + 1);
    return ni < n.size() && n[ni] == p[pi] && match(p, pi + 1, n, ni + 1);
}

// Every text of up to maxLength characters drawn from the alphabet.
QStringList allTexts(const QString &alphabet, int maxLength) {
    QStringList texts{QString()};
    // Each round extends the texts of the previous length, which lie between from and to. The end
    // is fixed before appending, so a round does not run into its own results.
    for (qsizetype from = 0, length = 0; length < maxLength; ++length) {
        const qsizetype to = texts.size();
        for (qsizetype i = from; i < to; ++i)
            for (const QChar c : alphabet)
                texts.append(texts[i] + c);
        from = to;
    }
    return texts;
}

} // namespace reference

TEST(FileMaskReferenceTest, SameResultsAsTheBacktrackingRules) {
    // With lengths 0 to 5 this makes 364 names and 1365 patterns, 496860 pairs in all. The empty
    // text is in both sets.
    const QStringList names = reference::allTexts(QStringLiteral("ab."), 5);
    for (const QString &pattern : reference::allTexts(QStringLiteral("a.*?"), 5)) {
        const QString translated = reference::translate(pattern);
        for (const QString &name : names)
            ASSERT_EQ(matchesFileMask(name, pattern), reference::match(translated, 0, name, 0))
                << pattern.toStdString() << " / " << name.toStdString();
    }
}

// Many stars against a long name that almost matches: a backtracking matcher tries every way
// of placing the stars (hours); the real one walks the pattern once.
TEST(FileMaskReferenceTest, ManyStarsStayLinearInThePattern) {
    const QString name(100, u'a');
    // The name holds no "b", so the failure shows only at the pattern's last letter, the worst
    // case for backtracking.
    EXPECT_FALSE(matchesFileMask(name, QStringLiteral("*a*a*a*a*a*a*a*a*a*a*ab")));
    EXPECT_TRUE(matchesFileMask(name, QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a")));
    EXPECT_FALSE(
        matchesFileMask(name + QStringLiteral(".x"), QStringLiteral("*a*a*a*a*a*a*a*a*a*.y")));
}

class TreeTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    void makeFile(const QString &relative) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        // Opening for writing creates the file empty; the temporary object closes it at the end of
        // the statement.
        QFile(path(relative)).open(QIODevice::WriteOnly);
    }
    void makeDir(const QString &relative) const { QDir().mkpath(path(relative)); }
    // Uses lstat, so a link counts as existing even if its target is gone.
    bool exists(const QString &relative) const {
        struct stat st {};
        return ::lstat(path(relative).toLatin1().constData(), &st) == 0;
    }
    QTemporaryDir dir;
};

struct SearchCase {
    const char *pattern;
    qint32 attributes;
    QStringList names;
};

// TreeTest already derives from ::testing::Test, so the parameter comes through the interface
// alone; TestWithParam would add a second Test base.
class FindFilesTest : public TreeTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    // One visible and one hidden directory stand beside the files. The file in data/sub appears in
    // no expected list, as a search does not descend.
    void SetUp() override {
        for (const char *file : {"data/a.exe", "data/B.txt", "data/.hidden.exe", "data/sub/deep"})
            makeFile(file);
        makeDir("data/.hsub");
    }
};

TEST_P(FindFilesTest, ListsMatchingEntriesAsFullPaths) {
    const QString folder = path("data/");
    QStringList expected;
    for (const QString &name : GetParam().names)
        expected.append(folder + name);
    // The old entry must be gone afterwards: the list is replaced, not extended.
    QStringList lines{"old"};
    EXPECT_EQ(FindFiles(&lines, folder + QLatin1String(GetParam().pattern), GetParam().attributes),
              expected.size());
    EXPECT_EQ(lines, expected);
    // Without a list the call just counts.
    EXPECT_EQ(FindFiles(nullptr, folder + QLatin1String(GetParam().pattern), GetParam().attributes),
              expected.size());
}

// The attributes add kinds of entries to the ordinary files. A hidden directory needs both
// faHidden and faDirectory: .hsub is missing with either alone and appears with faAnyFile. Names
// are expected in code order, upper case before lower, hence B.txt before a.exe.
INSTANTIATE_TEST_SUITE_P(
    Searches, FindFilesTest,
    ::testing::Values(SearchCase{"*.*", 0, {"B.txt", "a.exe"}},
                      SearchCase{"*.*", faDirectory, {"B.txt", "a.exe", "sub"}},
                      SearchCase{"*.*", faHidden, {".hidden.exe", "B.txt", "a.exe"}},
                      SearchCase{
                          "*.*", faAnyFile, {".hidden.exe", ".hsub", "B.txt", "a.exe", "sub"}},
                      SearchCase{"*.exe", faReadOnly | faArchive, {"a.exe"}},
                      SearchCase{"*.exe", faHidden, {".hidden.exe", "a.exe"}},
                      SearchCase{"s*", 0, {}}, SearchCase{"*.EXE", faAnyFile, {}}));

TEST_F(FindFilesTest, MissingFolderFindsNothing) {
    // The list is emptied even when the folder does not exist.
    QStringList lines{"old"};
    EXPECT_EQ(FindFiles(&lines, path("nowhere/*.*"), faAnyFile), 0);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(TreeTest, RemovesEmptyAndDeepTrees) {
    makeDir("empty");
    for (const char *file : {"deep/a/b/c/file", "deep/a/b/other", "deep/a/.hidden/x", "deep/top"})
        makeFile(file);
    for (const char *tree : {"empty", "deep"}) {
        QString text = path(tree);
        EXPECT_TRUE(RemoveTree(text)) << tree;
        // The argument is changed as well: after a removal it ends in a slash.
        EXPECT_EQ(text, path(tree) + u'/');
        EXPECT_FALSE(exists(tree));
    }
}

TEST_F(TreeTest, NothingOrAFileIsLeftAlone) {
    makeFile("file");
    // On refusal the result is false and the argument stays as given, with no slash added.
    for (const QString &target : {QString(), path("file"), path("missing")}) {
        QString text = target;
        EXPECT_FALSE(RemoveTree(text));
        EXPECT_EQ(text, target);
    }
    EXPECT_TRUE(exists("file"));
}

TEST_F(TreeTest, LinksAreRemovedNotFollowed) {
    makeFile("outside/keep");
    makeFile("tree/file");
    ASSERT_EQ(::symlink(path("outside").toLatin1().constData(),
                        path("tree/dirlink").toLatin1().constData()),
              0);
    ASSERT_EQ(::symlink(path("outside/keep").toLatin1().constData(),
                        path("tree/filelink").toLatin1().constData()),
              0);
    ASSERT_EQ(
        ::symlink(path("outside").toLatin1().constData(), path("toplink").toLatin1().constData()),
        0);
    // The tree holds a link to a directory and one to a file, both pointing outside it. A link
    // given as the tree itself is tried next; the target's content has to survive both removals.
    QString tree = path("tree");
    EXPECT_TRUE(RemoveTree(tree));
    EXPECT_FALSE(exists("tree"));
    QString top = path("toplink");
    EXPECT_TRUE(RemoveTree(top));
    EXPECT_FALSE(exists("toplink"));
    EXPECT_TRUE(exists("outside/keep"));
}

// Runs `body` as an unprivileged user when the tests run as root, so that permissions count.
int exitCodeUnprivileged(const std::function<bool()> &body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. Leaving by _exit skips the destructors, so the child does not remove the parent's
        // temporary directory.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        ::_exit(body() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TreeTest, UndeletableEntriesLeaveTheDirectory) {
    makeFile("tree/locked/stuck");
    makeFile("tree/gone/file");
    makeFile("tree/plain");
    // The other user must be able to enter and change these directories. Deleting an entry needs
    // write permission on the directory that holds it, so 0555 on tree/locked protects the file
    // inside.
    for (const char *d : {"", "tree", "tree/gone"})
        ::chmod(path(d).toLatin1().constData(), 0777);
    ::chmod(path("tree/locked").toLatin1().constData(), 0555);
    QString tree = path("tree");
    // The child changes its own copy of tree; the parent sees just the exit code and the files. An
    // exit code of 0 means RemoveTree returned false.
    EXPECT_EQ(exitCodeUnprivileged([&] { return RemoveTree(tree); }), 0);
    EXPECT_TRUE(exists("tree/locked/stuck"));
    // One entry that cannot be deleted must not stop the removal of its siblings.
    EXPECT_FALSE(exists("tree/gone"));
    EXPECT_FALSE(exists("tree/plain"));
    ::chmod(path("tree/locked").toLatin1().constData(), 0755);
}

} // namespace
